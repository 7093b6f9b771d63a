// Including this header registers every codec, those of the base library too.

#pragma once

#include <kiv/image/bmp.h>
#include <kiv/image/png.h>
#include <kiv/imaging/kivimagelist.h>
#include <kiv/imaging/kivreaddds.h>
#include <kiv/imaging/kivreadhdr.h>
#include <kiv/imaging/kivreadheif.h>
#include <kiv/imaging/kivreadico.h>
#include <kiv/imaging/kivreadwebp.h>
#include <kiv/imaging/kivwritegif.h>
#include <kiv/imaging/kivwritehdr.h>
#include <kiv/imaging/kivwriteheif.h>
#include <kiv/imaging/kivwriteico.h>
#include <kiv/imaging/kivwritewebp.h>
