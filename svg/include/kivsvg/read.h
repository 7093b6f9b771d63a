// Reading documents, and the values of their attributes.

#pragma once

#include <kivsvg/dom.h>
#include <kivsvg/read/reader.h>
#include <kivsvg/read/values.h>
#include <kivsvg/read/views.h>
