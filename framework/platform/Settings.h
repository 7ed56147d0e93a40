#pragma once
// The program's settings store, where the framework once kept registry values: values of a type
// (a string or a 32-bit number) by key path and value name, in two hives, each one small text file
// in the user's folder. Every operation reads the file, does one thing and (for a write) writes the
// whole file anew beside the old one and renames it over, so a failed write keeps the old file and
// another running copy of the program sees the change. The file is outside input: a damaged line is
// skipped, a file that is not a settings file (or is implausibly large) reads as an empty store.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform/ServiceSlot.h"

namespace platform {

enum eSettingsHive : int32_t { kHiveMachine = 0, kHiveUser = 1 };

enum eSettingsType : uint32_t {
    kSettingString = 1, // UTF-8 text
    kSettingNumber = 4, // 4 bytes, little-endian
};

// Every failure of the store: no key, no value, a value of another type, a file that cannot be read
// or written.
constexpr int32_t kSettingsFailed = 11;

struct SettingValue {
    uint32_t type = kSettingString;
    std::vector<uint8_t> data;

    friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

class Settings : public ServiceSlot<Settings> {
public:
    virtual ~Settings() = default;

    // 0 and the value, or 11 (out untouched).
    [[nodiscard]] virtual int32_t Read(eSettingsHive hive, const std::string& key, const std::string& name,
                                       SettingValue* out) = 0;
    // Creates the key when needed; 0 or 11.
    [[nodiscard]] virtual int32_t Write(eSettingsHive hive, const std::string& key, const std::string& name,
                                        const SettingValue& value) = 0;
    // Removes one value; 0 also when it was not there, 11 when the store cannot be read or written.
    [[nodiscard]] virtual int32_t RemoveValue(eSettingsHive hive, const std::string& key, const std::string& name) = 0;
    // Removes a key with every value of it and of the keys below it; 0 also when none was there.
    [[nodiscard]] virtual int32_t RemoveKey(eSettingsHive hive, const std::string& key) = 0;

    static Settings& Real();
};

// The values of one hive. Key paths match whatever their letter case and separators ('\\' or '/');
// value names match exactly, except in letter case.
class SettingsTable {
public:
    const SettingValue* Find(const std::string& key, const std::string& name) const;
    void Put(const std::string& key, const std::string& name, const SettingValue& value);
    // The number of values removed.
    size_t Remove(const std::string& key, const std::string& name);
    size_t RemoveKey(const std::string& key);
    size_t Count() const { return values_.size(); }

    // The file's text and back; Parse returns false for a text that is no settings file (the table
    // is then empty) and skips lines it cannot read.
    std::string Format() const;
    bool Parse(const std::string& text);

private:
    struct Entry {
        std::string key;  // as first written
        std::string name;
        SettingValue value;
    };
    static std::string Fold(const std::string& key, const std::string& name);

    std::map<std::string, Entry> values_; // by folded key and name, so the file's order is stable
};

// The store in files "machine.settings" and "user.settings" of a folder.
class FileSettings : public Settings {
public:
    explicit FileSettings(std::string folder) : folder_(std::move(folder)) {}
    [[nodiscard]] int32_t Read(eSettingsHive hive, const std::string& key, const std::string& name,
                               SettingValue* out) override;
    [[nodiscard]] int32_t Write(eSettingsHive hive, const std::string& key, const std::string& name,
                                const SettingValue& value) override;
    [[nodiscard]] int32_t RemoveValue(eSettingsHive hive, const std::string& key, const std::string& name) override;
    [[nodiscard]] int32_t RemoveKey(eSettingsHive hive, const std::string& key) override;

    std::string PathOf(eSettingsHive hive) const;

    // Files larger than this are not settings files this program wrote.
    static constexpr int64_t kMaxFileBytes = int64_t(4) << 20;

private:
    // 0 with the table (empty when there is no file), or 11 when the file cannot be read.
    int32_t Load(eSettingsHive hive, SettingsTable* table) const;
    // Writes the whole table as the hive's file: 0 or 11.
    int32_t Store(eSettingsHive hive, const SettingsTable& table);

    std::string folder_;
};

// Test double: the two hives in memory.
class FakeSettings : public Settings {
public:
    int32_t Read(eSettingsHive hive, const std::string& key, const std::string& name, SettingValue* out) override
    {
        const SettingValue* v = hives[hive == kHiveUser].Find(key, name);
        if (!v) return kSettingsFailed;
        *out = *v;
        return 0;
    }
    int32_t Write(eSettingsHive hive, const std::string& key, const std::string& name, const SettingValue& value) override
    {
        if (failWrites) return kSettingsFailed;
        hives[hive == kHiveUser].Put(key, name, value);
        return 0;
    }
    int32_t RemoveValue(eSettingsHive hive, const std::string& key, const std::string& name) override
    {
        if (failWrites) return kSettingsFailed;
        (void)hives[hive == kHiveUser].Remove(key, name);
        return 0;
    }
    int32_t RemoveKey(eSettingsHive hive, const std::string& key) override
    {
        if (failWrites) return kSettingsFailed;
        (void)hives[hive == kHiveUser].RemoveKey(key);
        return 0;
    }

    SettingsTable hives[2];
    bool failWrites = false;
};

} // namespace platform
