// Making, describing and comparing what the backends work on.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <kivsvg/soft.h>

namespace kivsvg::test {

// What rsvg-convert makes of a document.
kiv::TKivCustomImage DrawnByPeer(std::string_view svg);

// The path of an installed font file.
std::string FileOf(std::string_view name);

// A letter for each pixel, with "/" between the rows: "." if transparent; R, G, B, K or W if opaque red,
// lime, blue, black or white, and in lower case if that colour is half transparent; otherwise "?".
std::string Letters(const kiv::TKivCustomImage& image);

// "rrggbbaa" for each pixel, with a blank between the pixels and "/" between the rows.
std::string Hex(const kiv::TKivCustomImage& image);

// Between the channels of two images over white, in 8-bit levels.
double MeanDifference(const kiv::TKivCustomImage& a, const kiv::TKivCustomImage& b);

TSVGPath PathOf(std::string_view data);

// A PNG file of one row, and a data URI that holds a file.
std::string Png(std::initializer_list<kiv::TKivColor> row);
std::string DataURI(std::string_view type, std::string_view file);

// What the action raises; empty if it succeeds.
template <class TError>
std::string MessageOf(const auto& action) {
  try {
    action();
  } catch (const TError& error) {
    return error.what();
  }
  return {};
}

}  // namespace kivsvg::test
