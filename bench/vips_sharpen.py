#!/usr/bin/python3
"""W4 for libvips in its own pipeline: thumbnail, 3x3 convolution and JPEG
save of each photo as one lazy vips pipeline in one process, through libvips'
GObject introspection (Debian's python3-gi and gir1.2-vips-8.0; pyvips is no
Debian package). vipsthumbnail cannot filter, and the vips command runs one
operation per process, so this is how a vips user filters a batch.

  vips_sharpen.py OUTDIR MATRIX WIDTH QUALITY SIDE_BY_SIDE PHOTO...

SIDE_BY_SIDE photos are worked on at once, each pipeline with the threads
VIPS_CONCURRENCY gives it: 1 and N threads is vips' one-process setup, N and
one thread each its per-file setup without a process start per file.
"""
import concurrent.futures
import os
import sys

import gi

gi.require_version("Vips", "8.0")
from gi.repository import GObject, Vips  # noqa: E402


def call(name, **args):
    op = Vips.Operation.new(name)
    for key, value in args.items():
        # Vips.Object has a set_property of its own with another meaning.
        GObject.Object.set_property(op, key, value)
    return Vips.cache_operation_build(op)


def out_of(op):
    return GObject.Object.get_property(op, "out")


def main():
    out, matrix, width, quality, side = sys.argv[1:6]
    photos = sys.argv[6:]
    Vips.init(sys.argv[0])
    mask = out_of(call("matrixload", filename=matrix))

    def one(photo):
        thumb = out_of(call("thumbnail", filename=photo, width=int(width)))
        sharp = out_of(call("conv", **{"in": thumb, "mask": mask}))
        name = os.path.splitext(os.path.basename(photo))[0] + ".jpg"
        call("jpegsave", **{"in": sharp, "filename": os.path.join(out, name), "Q": int(quality)})

    with concurrent.futures.ThreadPoolExecutor(max(1, int(side))) as pool:
        list(pool.map(one, photos))  # raises the first failure


if __name__ == "__main__":
    main()
