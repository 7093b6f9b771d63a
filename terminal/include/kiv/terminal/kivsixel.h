// Sixel graphics: finding out what the terminal can show, and showing pictures on it.

#pragma once

#include <kiv/terminal/sixelbitmap.h>
#include <kiv/terminal/sixelterminal.h>
