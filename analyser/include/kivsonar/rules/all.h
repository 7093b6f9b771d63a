// Including this header registers every rule.

#pragma once

#include <kivsonar/rules/concurrency.h>
#include <kivsonar/rules/dataflow.h>
#include <kivsonar/rules/generics.h>
#include <kivsonar/rules/parens.h>
