#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace base {

// std::from_chars and std::to_chars for floating point, also where the standard library lacks
// them (the libc++ of the browser build), with the same results.

// The stand-ins themselves, built with any standard library so they can be checked against the
// real ones. FromCharsByStrtod: strtod reads a terminated copy, after refusing what from_chars
// would not start on (blanks, a '+') and stopping a hexadecimal prefix where from_chars does,
// after its "0".
template <class Number>
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, Number& value) {
  if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '\f' ||
      *first == '\v' || *first == '+')
    return {first, std::errc::invalid_argument};
  const std::string copy(first, last);
  const std::size_t sign = copy[0] == '-' ? 1 : 0;
  if (copy.size() > sign + 1 && copy[sign] == '0' && (copy[sign + 1] == 'x' || copy[sign + 1] == 'X')) {
    value = sign ? -Number(0) : Number(0);
    return {first + sign + 1, std::errc()};
  }
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - copy.c_str());
  const Number narrowed = static_cast<Number>(parsed);
  if (errno == ERANGE || (parsed != 0 && narrowed == 0) ||
      (narrowed - narrowed != 0 && parsed - parsed == 0))  // out of range, or finite only as a double
    return {stop, std::errc::result_out_of_range};
  value = narrowed;
  return {stop, std::errc()};
}

// The shortest precision whose correctly rounded printf form reads back as `value`.
inline std::to_chars_result ToCharsScientificByPrintf(char* first, char* last, double value) {
  char buffer[40];
  int length = 0;
  for (int precision = 0; precision <= 17; ++precision) {
    length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    if (length > 0 && std::strtod(buffer, nullptr) == value) break;
  }
  if (length <= 0 || length > last - first) return {last, std::errc::value_too_large};
  for (int i = 0; i < length; ++i) first[i] = buffer[i];
  return {first + length, std::errc()};
}

// std::from_chars for float and double in its general format.
template <class Number>
std::from_chars_result FromChars(const char* first, const char* last, Number& value) {
#if defined(_LIBCPP_VERSION)
  return FromCharsByStrtod(first, last, value);
#else
  return std::from_chars(first, last, value, std::chars_format::general);
#endif
}

// std::to_chars(first, last, value, std::chars_format::scientific): the shortest digits that read
// back as `value`, as d.ddde±xx.
inline std::to_chars_result ToCharsScientific(char* first, char* last, double value) {
#if defined(_LIBCPP_VERSION)
  return ToCharsScientificByPrintf(first, last, value);
#else
  return std::to_chars(first, last, value, std::chars_format::scientific);
#endif
}

}  // namespace base
