/*
 * Reads the leading decimal number of a text into a float. Only its sign, digits, point and
 * exponent are copied into a narrow string, which is then converted with std::from_chars.
 */
#include "app/ui/paper/gParseDecimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

float gParseDecimal(const gCString& text)
{
    const std::u16string_view t = text.View();
    size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';

    // Only the characters of the number go to the converter, so that "inf" or "nan" never count.
    std::string number;
    bool digits = false;
    while (i < t.size() && IsDigit(t[i])) number += char(t[i++]), digits = true;
    if (i < t.size() && t[i] == u'.') {
        number += '.';
        ++i;
        while (i < t.size() && IsDigit(t[i])) number += char(t[i++]), digits = true;
    }
    // A text with no digit before or after the point, such as "." or "-e5", reads as 0.
    if (!digits) return 0.0f;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) exponent += char(t[j++]);
        bool expDigits = false;
        while (j < t.size() && IsDigit(t[j])) exponent += char(t[j++]), expDigits = true;
        // An exponent without digits is dropped, so "3e" reads as 3.
        if (expDigits) number += exponent;
    }

    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the exponent's sign tells which.
        value = number.find("e-") != std::string::npos ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return 0.0f;
    }
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Values beyond float range are held to its limit: "1e39" gives the float maximum, and "-1e39"
    // its negative.
    if (value > kLargest) value = kLargest;
    const float result = float(value);
    return negative ? -result : result;
}
