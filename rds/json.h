#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// What a decoded group carries, as a JSON object whose keys keep the order they were set in, and
// its one-line text.
namespace rds {

class JsonObject;

struct JsonValue {
    std::variant<bool, std::int64_t, std::string, std::vector<std::int64_t>,
                 std::shared_ptr<JsonObject>, std::vector<std::shared_ptr<JsonObject>>>
        value;
};

class JsonObject {
  public:
    JsonObject& set(const std::string& key, bool v);
    JsonObject& set(const std::string& key, int v) { return set(key, std::int64_t{v}); }
    JsonObject& set(const std::string& key, std::int64_t v);
    JsonObject& set(const std::string& key, std::string v);
    JsonObject& set(const std::string& key, const char* v) { return set(key, std::string(v)); }
    JsonObject& set(const std::string& key, std::vector<std::int64_t> v);
    JsonObject& set(const std::string& key, JsonObject v);
    JsonObject& set(const std::string& key, std::vector<JsonObject> v);

    bool has(const std::string& key) const;
    const JsonValue* find(const std::string& key) const;
    bool empty() const { return fields_.empty(); }
    const std::vector<std::pair<std::string, JsonValue>>& fields() const { return fields_; }

    // {"pi":"0x6204","group":"0A"}: no blanks, strings escaped as JSON asks, UTF-8 kept.
    std::string text() const;

  private:
    JsonValue& slot(const std::string& key);
    std::vector<std::pair<std::string, JsonValue>> fields_;
};

// A string as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

}  // namespace rds
