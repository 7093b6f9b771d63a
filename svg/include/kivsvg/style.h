// The style of elements: properties, the CSS cascade, paint servers, and the expansion of `use`.

#pragma once

#include <kivsvg/dom.h>
#include <kivsvg/style/computed.h>
#include <kivsvg/style/paintserver.h>
#include <kivsvg/style/properties.h>
#include <kivsvg/style/resolver.h>
#include <kivsvg/style/sheets.h>
#include <kivsvg/style/use.h>
#include <kivsvg/style/values.h>
