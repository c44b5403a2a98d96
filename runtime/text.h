// Length-limited texts in Windows-1252 and the conversions to and from UTF-8.
// Every text of the run state and of the file formats is a Text<N>: at most N bytes, cut (never
// rejected) when longer. German literals in the source are UTF-8: pass them through cp1252() first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp1252.h"

template <std::size_t N>
class Text {
 public:
  Text() = default;
  Text(std::string_view s) { assign(s); }
  Text(const char* s) { assign(s); }
  Text(const std::string& s) { assign(s); }
  Text& operator=(std::string_view s) { assign(s); return *this; }
  Text& operator=(const char* s) { assign(s); return *this; }
  Text& operator=(const std::string& s) { assign(s); return *this; }

  void assign(std::string_view s) { value_.assign(s.substr(0, std::min(s.size(), N))); }
  void clear() { value_.clear(); }

  const std::string& str() const { return value_; }
  operator const std::string&() const { return value_; }
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  char operator[](std::size_t i) const { return value_[i]; }
  static constexpr std::size_t capacity = N;

  friend bool operator==(const Text& a, const Text& b) { return a.value_ == b.value_; }
  friend bool operator==(const Text& a, std::string_view b) { return a.value_ == b; }

 private:
  std::string value_;
};

// Concatenation keeps the plain std::string; cut it by assigning to a Text<N>.
template <std::size_t N>
std::string operator+(const Text<N>& a, std::string_view b) { return a.str() + std::string(b); }
template <std::size_t N>
std::string operator+(std::string_view a, const Text<N>& b) { return std::string(a) + b.str(); }
template <std::size_t N>
std::string operator+(const std::string& a, const Text<N>& b) { return a + b.str(); }
template <std::size_t N>
std::string operator+(const char* a, const Text<N>& b) { return std::string(a) + b.str(); }
