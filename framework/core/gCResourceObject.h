#pragma once
// gCResourceObject: a command target that is also a resource. It has an id (set when a resource file
// is searched), a four-character type code set by each resource class, a name, and a flag that says a
// resource pool holds it, so holders do not delete it. Loading belongs to the resource classes.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCResIndex.h"
#include "framework/core/gCString.h"

class gCStream;

// Whether a resource pool holds the object.
enum gResourceSharing : int32_t {
    kResourceOwned = 0,
    kResourceShared = 1,
};

class gCResourceObject : public gCCmdTarget {
public:
    gCResourceObject() = default;
    ~gCResourceObject() override;

    // The same in every resource class.
    virtual float GetVersion() const;

    int32_t GetID() const { return id_; }
    void SetID(int32_t id) { id_ = id; }
    uint32_t GetTypeCode() const { return typeCode_; }
    void SetTypeCode(uint32_t typeCode) { typeCode_ = typeCode; }
    int32_t GetShared() const { return shared_; }
    void SetShared(int32_t shared) { shared_ = shared; }

    const gCString& GetName() const { return name_; }
    [[nodiscard]] int32_t SetName(const gCString& name) { return name_.Assign(name); }
    const gCString& GetTypeName() const { return typeName_; }
    [[nodiscard]] int32_t SetTypeName(const gCString& typeName) { return typeName_.Assign(typeName); }

    // Scans the resource file from where it stands, wrapping once, for the chunk of this type and id
    // (or name), and leaves it at the chunk's data; takes the chunk's id and name (a seek by name keeps
    // the wanted name). A null file is the application's resource file. 0; 17 when no file is open or
    // a chunk's size does not fit; 22 when a full pass finds nothing; the code of a failed read.
    [[nodiscard]] int32_t SeekResource(uint32_t type, int32_t id, gCStream* file);
    [[nodiscard]] int32_t SeekResourceByName(uint32_t type, const gCString& name, gCStream* file);

    // The first steps of every load: picks the file and index (a null file, or the application's
    // resource file, means the fallback file with its index when that holds entries), moves the file
    // to the index's offset, and seeks the resource of the object's type code. file and index come
    // back as the load uses them. 6 when there is no file at all, else the seek's code.
    [[nodiscard]] int32_t LocateById(int32_t id, gCStream*& file, gCResIndex*& index,
                                     gResourceFallback fallback = kResourceFallbackApplication);
    [[nodiscard]] int32_t LocateByName(const gCString& name, gCStream*& file, gCResIndex*& index,
                                       gResourceFallback fallback = kResourceFallbackApplication);

private:
    [[nodiscard]] int32_t Scan(uint32_t type, const int32_t* id, const gCString* name, gCStream* file);
    [[nodiscard]] int32_t Locate(const int32_t* id, const gCString* name, gCStream*& file, gCResIndex*& index,
                                 gResourceFallback fallback);

    int32_t id_ = 0;
    uint32_t typeCode_ = 0;
    int32_t shared_ = kResourceOwned;
    gCString name_;
    gCString typeName_;
};
