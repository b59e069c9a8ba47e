/*
 * Builds a JSON object field by field and writes it as one line. Each set() goes through slot(),
 * which finds the key or appends it, so a key occurs once and keeps its first place. text() walks
 * the fields in that order and has Writer put down each value by the type it holds, nested objects
 * calling text() in turn. Keys and strings both pass through jsonString(), so no control character
 * reaches the line raw.
 */
#include "rds/json.h"

#include <cstdio>

#include "rds/text.h"

namespace rds {

// A key set again has its value replaced, even by one of another type. The reference lasts only
// until the next key is appended, as the vector may then move its elements.
JsonValue& JsonObject::slot(const std::string& key) {
    for (auto& [k, v] : fields_) {
        if (k == key) return v;
    }
    return fields_.emplace_back(key, JsonValue{}).second;
}

JsonObject& JsonObject::set(const std::string& key, bool v) {
    slot(key).value = v;
    return *this;
}
JsonObject& JsonObject::set(const std::string& key, std::int64_t v) {
    slot(key).value = v;
    return *this;
}
JsonObject& JsonObject::set(const std::string& key, std::string v) {
    slot(key).value = std::move(v);
    return *this;
}
JsonObject& JsonObject::set(const std::string& key, std::vector<std::int64_t> v) {
    slot(key).value = std::move(v);
    return *this;
}
JsonObject& JsonObject::set(const std::string& key, JsonObject v) {
    slot(key).value = std::make_shared<JsonObject>(std::move(v));
    return *this;
}
// Copies of the outer object share these nested ones, since copying a shared_ptr copies the
// pointer alone. An empty list still sets its key and is written as [].
JsonObject& JsonObject::set(const std::string& key, std::vector<JsonObject> v) {
    std::vector<std::shared_ptr<JsonObject>> list;
    for (JsonObject& o : v) list.push_back(std::make_shared<JsonObject>(std::move(o)));
    slot(key).value = std::move(list);
    return *this;
}

bool JsonObject::has(const std::string& key) const {
    return find(key) != nullptr;
}

// Null where the key was never set; a later set() that adds a key may leave the pointer dangling.
const JsonValue* JsonObject::find(const std::string& key) const {
    for (const auto& [k, v] : fields_) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    std::string_view rest = text;
    while (!rest.empty()) {
        const char c = rest.front();
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // Whatever a string holds, the line stays valid UTF-8.
            char32_t codePoint = 0;
            const std::size_t n = utf8Sequence(rest, codePoint);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD
            } else if (codePoint <= 0x9F) {
                // A C1 control: some terminals act on it where the line is shown raw.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
                out += escaped;
            } else {
                out += rest.substr(0, n);
            }
            // At least one byte must go each time, or a malformed sequence would keep the loop
            // here for ever.
            rest.remove_prefix(n > 0 ? n : 1);
            continue;
        }
        rest.remove_prefix(1);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + '"';
}

namespace {

// std::visit calls the overload for the type held, so a type added to JsonValue's variant needs
// its own here.
struct Writer {
    std::string& out;
    void operator()(bool v) const { out += v ? "true" : "false"; }
    void operator()(std::int64_t v) const { out += std::to_string(v); }
    void operator()(const std::string& v) const { out += jsonString(v); }
    void operator()(const std::vector<std::int64_t>& v) const {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            out += std::to_string(v[i]);
        }
        out += ']';
    }
    void operator()(const std::shared_ptr<JsonObject>& v) const { out += v->text(); }
    void operator()(const std::vector<std::shared_ptr<JsonObject>>& v) const {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            out += v[i]->text();
        }
        out += ']';
    }
};

}  // namespace

std::string JsonObject::text() const {
    std::string out = "{";
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0) out += ',';
        out += jsonString(fields_[i].first) + ':';
        std::visit(Writer{out}, fields_[i].second.value);
    }
    return out + '}';
}

}  // namespace rds
