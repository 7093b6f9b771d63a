#pragma once

#include <memory>

#include <kivcodegen/model.h>
#include <trevi/output.h>

namespace kivcodegen {

// Writes the Pascal units of an API. For the base name B they are:
//
//   B.Runtime                      JSON, URLs, dates, and the bases of clients and servers
//   B.Dto                          a class for each schema, with its conversion to and from JSON
//   B.Service.Intf, .Service.Impl  with GenerateClient: an interface and a client for each service
//   B.Server                       with GenerateServer: routes, and handlers to be overridden
//
// They use nothing but each other, SysUtils and Classes. The same input always gives the same bytes.
class TUnitGenerator {
 public:
  TGeneratorSettings Settings;

  // A model of `api`, which it borrows, with these settings: empty, and as Execute builds it.
  std::unique_ptr<TApiModel> CreateApiData(const TOpenAPI& api) const;
  std::unique_ptr<TApiModel> PrepareApiData(const TOpenAPI& api) const;

  // Writes all units, creates their directory, and returns the model behind them. Raises ECodeGen, before
  // anything is written, for a base name without a name, a dangling reference or a malformed entry of the
  // UUID map. Either all units are written or, after a failure, none.
  std::unique_ptr<TApiModel> Execute(const TOpenAPI& api);

  // Adds the units to `files`, which the caller commits with what else it writes.
  std::unique_ptr<TApiModel> Execute(const TOpenAPI& api, trevi::TOutputFiles& files);
};

}  // namespace kivcodegen
