// Outputs of one run that would be written to one file, so that the later would silently replace the earlier,
// or over one of its inputs.

#pragma once

#include <span>
#include <string>

namespace drelgen {

struct TOutput {
  std::string What;  // As "the unit api.Dto".
  std::string Path;
};

// Raises ETrevi, naming both, if two outputs are one file: the same path in other words, as "o/./a.pas" and
// "o/a.pas", or through a linked folder. A link at the end of a path is not followed, since it is replaced.
void CheckOutputsApart(std::span<const TOutput> outputs);

// Raises ETrevi, naming both, if an output would replace an input, also through a link at either's end, since
// a link at an output is written through when it leads to a file. Inputs with an empty path are not read.
void CheckInputsKept(std::span<const TOutput> inputs, std::span<const TOutput> outputs);

}  // namespace drelgen
