#!/bin/sh
# Usage: make-example-keys.sh FOLDER
#
# Makes what the examples that CTest runs need: a P-256 key, its public half, and a certificate for localhost
# that is its own authority.
set -eu

mkdir -p "$1"
cd "$1"
openssl req -config /dev/null -x509 -noenc -days 2 -newkey ec -pkeyopt ec_paramgen_curve:P-256 \
  -keyout key.pem -out certificate.pem -subj /CN=localhost \
  -addext basicConstraints=critical,CA:TRUE -addext subjectAltName=DNS:localhost 2>/dev/null
openssl pkey -in key.pem -pubout -out public.pem
