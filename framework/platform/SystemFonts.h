#pragma once
// The fonts installed on the system, found by face name ("Liberation Sans", "Liberation Sans Bold").
// Only the file is handed out; opening it is the font code's business. Tests install FakeSystemFonts.
#include <map>
#include <string>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

class SystemFonts : public ServiceSlot<SystemFonts> {
public:
    virtual ~SystemFonts() = default;

    // The file of the installed face whose full name, or whose family in its regular style, is
    // faceName (case-insensitive, UTF-8). false when the system has no such face.
    virtual bool FindFaceFile(const std::string& faceName, std::string* path) = 0;
    // The file the system's font configuration would use for faceName, substituting a face of like
    // metrics, or at last its default face, when that one is absent. false when no font is installed.
    virtual bool FindSubstituteFile(const std::string& faceName, std::string* path) = 0;

    static SystemFonts& Real();
};

// Test double: a table of face names; records every question asked.
class FakeSystemFonts : public SystemFonts {
public:
    bool FindFaceFile(const std::string& faceName, std::string* path) override
    {
        asked.push_back(faceName);
        return Look(faces, faceName, path);
    }
    bool FindSubstituteFile(const std::string& faceName, std::string* path) override
    {
        asked.push_back("~" + faceName);
        return Look(substitutes, faceName, path) || Look(faces, faceName, path);
    }

    std::map<std::string, std::string> faces;
    std::map<std::string, std::string> substitutes;
    std::vector<std::string> asked;

private:
    static bool Look(const std::map<std::string, std::string>& table, const std::string& name, std::string* path)
    {
        auto it = table.find(name);
        if (it == table.end()) return false;
        *path = it->second;
        return true;
    }
};

} // namespace platform
