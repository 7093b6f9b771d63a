/*
 * Creates a root, an intermediate and a leaf certificate for tests by running the openssl tool,
 * with keys and certificates kept in the object's own folder.
 */
#include <kiv/test/certificates.h>

#include <kiv/core/files.h>
#include <kiv/test/process.h>

namespace kiv::test {

// Each certificate is signed with its issuer's files, so issuers must come first. The chain file
// starts with the leaf, as OpenSSL expects, and leaves out the root.
TCertificates::TCertificates() {
  const std::string authority = "basicConstraints=critical,CA:TRUE";
  Issue("root", "", authority);
  Issue("intermediate", "root", authority);
  Issue("leaf", "intermediate", "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1");
  WriteFile(ChainFile(), ReadFile(FFolder.PathOf("leaf.pem")) + ReadFile(FFolder.PathOf("intermediate.pem")));
}

const TCertificates& TCertificates::Shared() {
  // Made at the first call and then shared, so that the keys are generated only once per process.
  static const TCertificates certificates;
  return certificates;
}

void TCertificates::Issue(const std::string& name, const std::string& issuer, const std::string& extension) {
  // The empty configuration keeps the system's own settings out of the certificates. Without the
  // -CA options added below, -x509 makes a self-signed one, which is how the root comes about.
  TCommand command{"openssl", "req", "-config", "/dev/null", "-x509", "-noenc", "-days", "2"};
  const auto add = [&](const char* option, const std::string& value) {
    command.insert(command.end(), {option, value});
  };
  add("-newkey", "ec");
  add("-pkeyopt", "ec_paramgen_curve:P-256");
  add("-subj", "/CN=" + name);
  add("-addext", extension);
  add("-keyout", FFolder.PathOf(name + ".key"));
  add("-out", FFolder.PathOf(name + ".pem"));
  if (!issuer.empty()) {
    add("-CA", FFolder.PathOf(issuer + ".pem"));
    add("-CAkey", FFolder.PathOf(issuer + ".key"));
  }
  OutputOf(command);
}

}  // namespace kiv::test
