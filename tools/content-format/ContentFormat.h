#pragma once
// The one layout of the JSON content files:
// - 2-space indent, keys in the order written;
// - an array or object on one line when that line fits in kLineWidth columns and the value
//   holds at most kInlineDepth levels of brackets ("position": [0, 1.5, 0], "components":
//   [{"type": "Image", "color": [1, 1, 1, 0.5]}]); otherwise one entry a line; the document's
//   own top level always one entry a line;
// - empty arrays and objects as [] and {};
// - whole numbers as written; other numbers in the shortest form that reads back as the same
//   32-bit float (the engine's), so -75.60000000000001 becomes -75.6, always with a '.' or an
//   exponent so they stay numbers with a fraction;
// - UTF-8 kept as it is, a newline at the end.
// Duplicate keys are an error (the engine would keep only the last), and so is nesting deeper
// than kMaxNesting.

#include <stdexcept>
#include <string>

namespace triad::tools {

constexpr int kLineWidth = 100;
constexpr int kInlineDepth = 3;
constexpr int kMaxNesting = 1000;

/// Bad input: the message says what and, where known, where.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// `text` (a whole JSON document) in the content layout. Throws FormatError.
std::string FormatContent(const std::string& text);

/// The shortest text of `value` as a number with a fraction: the fewest digits that read back
/// (as a double, then rounded to float, as the engine reads them) as float(value). Values beyond
/// float range keep their double form.
std::string ShortestNumber(double value);

}  // namespace triad::tools
