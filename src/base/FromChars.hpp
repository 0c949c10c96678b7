#pragma once

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace base {

// std::from_chars for float and double in its general format, also where the standard library
// lacks it (the libc++ of the browser build): the same result for the same text. Where it is
// missing, strtod reads a terminated copy, after refusing what from_chars would not start on
// (blanks, a '+') and stopping a hexadecimal prefix where from_chars does, after its "0".
template <class Number>
std::from_chars_result FromChars(const char* first, const char* last, Number& value) {
#if defined(_LIBCPP_VERSION)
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
#else
  return std::from_chars(first, last, value, std::chars_format::general);
#endif
}

}  // namespace base
