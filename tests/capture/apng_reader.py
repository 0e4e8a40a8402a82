"""A small reader of PNG and animated PNG files, on Python's standard library alone.

It checks what it reads (signature, CRCs, chunk order, sequence numbers, regions inside the
canvas) and composes the frames of an animation as a viewer does, returning RGB bytes.
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Invalid(Exception):
    pass


def chunks(data):
    if data[:8] != SIGNATURE:
        raise Invalid("not a PNG file")
    pos = 8
    while pos < len(data):
        if pos + 12 > len(data):
            raise Invalid("a chunk runs past the end of the file")
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise Invalid(f"bad CRC in {kind.decode()} at byte {pos}")
        yield kind.decode("latin-1"), body
        pos += 12 + length
        if kind == b"IEND":
            if pos != len(data):
                raise Invalid("bytes after IEND")
            return
    raise Invalid("no IEND")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bits_per_pixel):
    """The pixel bytes of `height` filtered rows, each one filter byte and its data."""
    stride = (width * bits_per_pixel + 7) // 8
    bpp = max(1, bits_per_pixel // 8)
    if len(raw) != height * (stride + 1):
        raise Invalid(f"image data of {len(raw)} bytes, not {height * (stride + 1)}")
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up_left = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], up_left)) & 0xFF
        elif kind != 0:
            raise Invalid(f"unknown filter {kind}")
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return bytes(out), stride


class Header:
    def __init__(self, body):
        (self.width, self.height, self.depth, self.colour_type, compression, filtering,
         interlace) = struct.unpack(">IIBBBBB", body)
        if (compression, filtering, interlace) != (0, 0, 0):
            raise Invalid("unsupported compression, filter method or interlace")
        if (self.colour_type, self.depth) not in ((2, 8), (3, 1), (3, 2), (3, 4), (3, 8)):
            raise Invalid(f"unsupported colour type {self.colour_type} depth {self.depth}")
        self.bits_per_pixel = 24 if self.colour_type == 2 else self.depth


def to_rgb(pixels, stride, width, height, header, palette):
    """RGB bytes of unfiltered rows."""
    if header.colour_type == 2:
        return pixels
    depth = header.depth
    per_byte = 8 // depth
    if depth == 8:
        indices = pixels
    else:
        mask = (1 << depth) - 1
        tables = [bytes(((b >> (8 - depth * (k + 1))) & mask) for b in range(256)) for k in range(per_byte)]
        expanded = bytearray(len(pixels) * per_byte)
        for k in range(per_byte):
            expanded[k::per_byte] = pixels.translate(tables[k])
        rows = bytearray()
        for y in range(height):
            rows += expanded[y * stride * per_byte:y * stride * per_byte + width]
        indices = bytes(rows)
    indices = bytes(indices)
    if indices.translate(None, bytes(range(len(palette) // 3))):
        raise Invalid("a palette index past the palette")
    channels = [bytes(palette[3 * i + c] if 3 * i + c < len(palette) else 0 for i in range(256))
                for c in range(3)]
    rgb = bytearray(len(indices) * 3)
    for c in range(3):
        rgb[c::3] = indices.translate(channels[c])
    return bytes(rgb)


def read_png(data):
    """A still PNG: (width, height, RGB bytes, pHYs or None)."""
    header, palette, idat, phys = None, b"", b"", None
    for kind, body in chunks(data):
        if kind == "IHDR":
            header = Header(body)
        elif kind == "PLTE":
            palette = body
        elif kind == "IDAT":
            idat += body
        elif kind == "pHYs":
            phys = struct.unpack(">IIB", body)
    pixels, stride = unfilter(zlib.decompress(idat), header.width, header.height, header.bits_per_pixel)
    return header.width, header.height, to_rgb(pixels, stride, header.width, header.height, header, palette), phys


class Frame:
    def __init__(self, body):
        (self.sequence, self.width, self.height, self.x, self.y, self.delay_num, self.delay_den,
         self.dispose, self.blend) = struct.unpack(">IIIIIHHBB", body)
        self.data = b""

    def delay(self):
        """Seconds, as a fraction's numerator and denominator (0 means 1/100)."""
        return self.delay_num, self.delay_den or 100


class Animation:
    def __init__(self, data):
        self.frames = []
        self.palette = b""
        self.phys = None
        self.plays = None
        declared = None
        expected_sequence = 0
        current = None
        seen_idat = False
        for kind, body in chunks(data):
            if kind == "IHDR":
                self.header = Header(body)
            elif kind == "acTL":
                if seen_idat:
                    raise Invalid("acTL after the image data")
                declared, self.plays = struct.unpack(">II", body)
            elif kind == "PLTE":
                self.palette = body
            elif kind == "pHYs":
                self.phys = struct.unpack(">IIB", body)
            elif kind == "fcTL":
                current = Frame(body)
                if current.sequence != expected_sequence:
                    raise Invalid(f"fcTL sequence {current.sequence}, expected {expected_sequence}")
                expected_sequence += 1
                if (current.x + current.width > self.header.width or
                        current.y + current.height > self.header.height or
                        current.width == 0 or current.height == 0):
                    raise Invalid(f"frame {len(self.frames)} lies outside the canvas")
                if not self.frames and (current.x, current.y, current.width, current.height) != (
                        0, 0, self.header.width, self.header.height):
                    raise Invalid("the first frame does not cover the canvas")
                self.frames.append(current)
            elif kind == "IDAT":
                if len(self.frames) != 1 or current is None:
                    raise Invalid("IDAT that is not the first frame")
                seen_idat = True
                current.data += body
            elif kind == "fdAT":
                (sequence,) = struct.unpack(">I", body[:4])
                if sequence != expected_sequence:
                    raise Invalid(f"fdAT sequence {sequence}, expected {expected_sequence}")
                expected_sequence += 1
                if not seen_idat:
                    raise Invalid("fdAT before IDAT")
                current.data += body[4:]
        if declared != len(self.frames):
            raise Invalid(f"acTL says {declared} frames, the file has {len(self.frames)}")

    def composed(self):
        """Yields (frame, RGB bytes of the whole canvas after it)."""
        h = self.header
        canvas = bytearray(h.width * h.height * 3)
        for f in self.frames:
            if f.dispose != 0 or f.blend != 0:
                raise Invalid("only dispose none and blend source are read here")
            pixels, stride = unfilter(zlib.decompress(f.data), f.width, f.height, h.bits_per_pixel)
            rgb = to_rgb(pixels, stride, f.width, f.height, h, self.palette)
            row = f.width * 3
            for y in range(f.height):
                at = ((f.y + y) * h.width + f.x) * 3
                canvas[at:at + row] = rgb[y * row:(y + 1) * row]
            yield f, bytes(canvas)
