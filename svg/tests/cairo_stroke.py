"""cairo_stroke.py SIDE WIDTH CAP JOIN [DASH...]

Strokes the segments on standard input, one a line, and writes a byte of coverage for each pixel.
"""

import sys

import cairo

side, width, cap, join, *dashes = map(int, sys.argv[1:])
surface = cairo.ImageSurface(cairo.FORMAT_A8, side, side)
context = cairo.Context(surface)
commands = {"moveto": context.move_to, "lineto": context.line_to, "cubicto": context.curve_to,
            "close": context.close_path}
for line in sys.stdin:
    name, *numbers = line.split()
    commands[name](*map(float, numbers))
context.set_line_width(width)
context.set_line_cap(cairo.LineCap(cap))
context.set_line_join(cairo.LineJoin(join))
context.set_miter_limit(4)
context.set_dash(dashes)
context.stroke()
surface.flush()
sys.stdout.buffer.write(surface.get_data())
