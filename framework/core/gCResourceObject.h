#pragma once
// gCResourceObject: a command target that is also a resource. It has an id (set when a resource file
// is searched), a four-character type code set by each resource class, a name, and a flag that says a
// resource pool holds it, so holders do not delete it. Loading belongs to the resource classes.
#include <cstdint>

#include "framework/core/gCCmdTarget.h"
#include "framework/core/gCString.h"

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

private:
    int32_t id_ = 0;
    uint32_t typeCode_ = 0;
    int32_t shared_ = kResourceOwned;
    gCString name_;
    gCString typeName_;
};
