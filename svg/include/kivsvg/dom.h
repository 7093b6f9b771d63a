// An SVG document in memory. A document and its nodes are for one thread at a time.

#pragma once

#include <kivsvg/dom/classes.h>
#include <kivsvg/dom/document.h>
#include <kivsvg/dom/element.h>
#include <kivsvg/dom/references.h>
