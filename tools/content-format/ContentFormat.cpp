#include "tools/content-format/ContentFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace triad::tools {

namespace {

using Json = nlohmann::ordered_json;

bool ReadsBackAs(const std::string& text, float f) {
    return static_cast<float>(std::strtod(text.c_str(), nullptr)) == f;
}

/// Shortest round-trip digits of `v` written out: plain decimals for exponents -4..15 (as in
/// 0.0001 or 100000.0), scientific beyond (1e-05), always with a fraction or an exponent.
template <typename T>
std::string Shortest(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr);  // "-7.56e+01"
    auto e = sci.find('e');
    int exponent = std::stoi(sci.substr(e + 1));
    if (exponent < -4 || exponent >= 16) return sci;
    std::string sign = sci[0] == '-' ? "-" : "";
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    std::string whole, fraction;
    if (exponent >= 0) {
        if (digits.size() <= std::size_t(exponent) + 1) digits.resize(std::size_t(exponent) + 1, '0');
        whole = digits.substr(0, std::size_t(exponent) + 1);
        fraction = digits.substr(std::size_t(exponent) + 1);
    } else {
        whole = "0";
        fraction = std::string(std::size_t(-exponent - 1), '0') + digits;
    }
    return sign + whole + "." + (fraction.empty() ? "0" : fraction);
}

std::string Scalar(const Json& j) {
    if (j.is_number_float()) return ShortestNumber(j.get<double>());
    return j.dump(-1, ' ', false, Json::error_handler_t::strict);
}

/// Levels of brackets in a value: 0 for a plain value, 1 for [1, 2], 2 for [{"a": 1}]...
int Depth(const Json& j) {
    int inner = 0;
    if (j.is_array() || j.is_object())
        for (auto& e : j) inner = std::max(inner, Depth(e));
    return j.is_array() || j.is_object() ? inner + 1 : 0;
}

std::string OneLine(const Json& j) {
    if (j.is_object()) {
        std::string out = "{";
        for (auto& [key, value] : j.items())
            out += (out.size() > 1 ? ", " : "") + Json(key).dump() + ": " + OneLine(value);
        return out + "}";
    }
    if (j.is_array()) {
        std::string out = "[";
        for (auto& e : j) out += (out.size() > 1 ? ", " : "") + OneLine(e);
        return out + "]";
    }
    return Scalar(j);
}

/// Writes `j` whose first character lands at `column`; nested lines are indented by `indent`.
void Write(const Json& j, int indent, int column, bool top, std::string& out) {
    if (!j.is_array() && !j.is_object()) {
        out += Scalar(j);
        return;
    }
    if (j.empty()) {
        out += j.is_array() ? "[]" : "{}";
        return;
    }
    if (!top && Depth(j) <= kInlineDepth) {
        std::string line = OneLine(j);
        // The comma that may follow counts too.
        if (column + int(line.size()) + 1 <= kLineWidth) {
            out += line;
            return;
        }
    }
    std::string pad(std::size_t(indent + 2), ' ');
    out += j.is_array() ? "[\n" : "{\n";
    std::size_t n = 0;
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            std::string head = pad + Json(key).dump() + ": ";
            out += head;
            Write(value, indent + 2, int(head.size()), false, out);
            out += ++n < j.size() ? ",\n" : "\n";
        }
    } else {
        for (auto& e : j) {
            out += pad;
            Write(e, indent + 2, indent + 2, false, out);
            out += ++n < j.size() ? ",\n" : "\n";
        }
    }
    out += std::string(std::size_t(indent), ' ') + (j.is_array() ? "]" : "}");
}

}  // namespace

std::string ShortestNumber(double value) {
    if (!std::isfinite(value)) throw FormatError("a number that is not finite");
    float f = static_cast<float>(value);
    // Beyond what a float holds: keep the double (the engine refuses or clamps it).
    if (!std::isfinite(f) || (f == 0 && value != 0)) return Shortest(value);
    // The shortest text that reads back as f through strtof; reading through a double first
    // can round differently in rare cases, so check and fall back to the exact double of f.
    std::string text = Shortest(f);
    if (ReadsBackAs(text, f)) return text;
    return Shortest(static_cast<double>(f));
}

std::string FormatContent(const std::string& text) {
    // Keys of the objects being read, innermost last, to catch a key given twice.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // The layout is written recursively; no content file comes near this.
        if (depth > kMaxNesting) throw FormatError("nested deeper than " + std::to_string(kMaxNesting) + " levels");
        switch (event) {
            case Json::parse_event_t::object_start: keys.emplace_back(); break;
            case Json::parse_event_t::object_end: keys.pop_back(); break;
            case Json::parse_event_t::key:
                if (!keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                    duplicate = parsed.get<std::string>();
                break;
            default: break;
        }
        return true;
    };
    Json j;
    try {
        j = Json::parse(text, watch);
    } catch (const Json::exception& e) {
        throw FormatError(std::string("not valid JSON: ") + e.what());
    }
    if (!duplicate.empty()) throw FormatError("the key \"" + duplicate + "\" is given twice in one object");
    std::string out;
    try {
        Write(j, 0, 0, true, out);
    } catch (const Json::exception& e) {
        throw FormatError(e.what());  // text that is not UTF-8
    }
    out += "\n";
    return out;
}

}  // namespace triad::tools
