#pragma once
// CTZUWindowNotices: what the update client tells the user interface about its window while it
// works on the UI thread. The client knows no window: the interface registers one listener with the
// transfer manager (not owned; it outlives the manager's use of it) and acts on each notice. Without a
// listener the notices go nowhere.

class CTZUWindowNotices {
public:
    virtual ~CTZUWindowNotices() = default;
    // A batch of interface changes follows (several messages in a row): presenting may wait until
    // EndBatch. Every BeginBatch is followed by its EndBatch; batches may nest.
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
    // Something the user should see changed while the UI thread stays busy: show it now.
    virtual void Flush() = 0;
};

// Holds a batch open for its scope; a null listener makes it do nothing.
class CTZUWindowBatch {
public:
    explicit CTZUWindowBatch(CTZUWindowNotices* n) : notices(n)
    {
        if (notices) notices->BeginBatch();
    }
    ~CTZUWindowBatch()
    {
        if (notices) notices->EndBatch();
    }
    CTZUWindowBatch(const CTZUWindowBatch&) = delete;
    CTZUWindowBatch& operator=(const CTZUWindowBatch&) = delete;

private:
    CTZUWindowNotices* notices = nullptr;
};
