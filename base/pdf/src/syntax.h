// The spelling of PDF's basic objects (ISO 32000-1, section 7.3).

#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <kiv/pdf/page.h>

namespace kiv::pdf {

// The shortest digits that give the same float, never with an exponent.
void AppendNumber(std::string& text, double value);

std::string Array(std::span<const double> numbers);
inline std::string Array(std::initializer_list<double> numbers) { return Array(std::span(numbers)); }
std::string Rectangle(const TPDFDimensions& box);

// A byte of a TPDFColor as a number from 0 to 1.
std::string_view ColorComponent(TPDFColor color, int shift);

std::string Name(std::string_view name);
std::string LiteralString(std::string_view bytes);

// UTF-8 text for the reader's eyes, such as the producer.
std::string TextString(std::string_view text);

// The code units in hexadecimal, without brackets.
std::string HexUtf16(std::u16string_view text);

// How operators and resource dictionaries name a resource, such as "/F0".
std::string ResourceName(TPDFResourceKind kind, int number);

}  // namespace kiv::pdf
