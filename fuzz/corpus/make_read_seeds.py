#!/usr/bin/env python3
"""Writes the fuzz seeds of reads that a small file makes costly: the shapes each read's decode
budget must bound. Run from the repository root: python3 fuzz/corpus/make_read_seeds.py

Pictures (all sides as named, contents zero, so that they compress to a few kilobytes):
  one-bit PNG   - a grey PNG of 1 bit per pixel: 8192 x 8192 is 8 KB and 64 Mpx to decode;
  PNG with tail - a 64 x 64 PNG whose deflate stream goes on past its last row (32 MB more);
  JBIG TIFF     - a one-bit TIFF whose strip claims JBIG compression;
  arithmetic JPEG - a baseline-sized grey JPEG framed as arithmetic coded (SOF9).

Seeds, by corpus:
  PaintingFileFuzz  grains_past_their_share (one layer more than the grains' share of a read holds,
                    each with a 2048 x 2048 one-bit grain whose data ends after 16 rows),
                    grains_24_in_one_record, older_200_colour_planes (an older file on a 1024 x 1024
                    canvas with 200 copies of its colour plane), jbig_mask, arithmetic_jpeg_tracing,
                    png_tail_tracing_and_mask, masks_past_budget_before_header (three 8192 x 8192
                    masks before the canvas header - more than the mask budget - and one after it,
                    charged by its header, its data ending after 16 rows: a read that decoded the
                    first ones and started its budgets anew at the header would charge more than the
                    budget);
  LayerRecordFuzz   grains_24_in_one_record, png_tail_grain;
  StencilBlockFuzz  jbig_mask, arithmetic_jpeg_mask, png_tail_mask (masks of 2048 x 2048, which the
                    target decodes; the stroke point and record are those of the image_block seed);
  ThumbnailExtractorFuzz, ThumbnailProviderFuzz, PreviewReaderFuzz
                    jbig_preview, arithmetic_jpeg_preview, png_tail_preview (2048 x 2048 previews,
                    the largest a preview may be) and png_tail_full (the full composite).
"""
import os
import struct
import zlib

CORPUS = os.path.dirname(os.path.abspath(__file__))

CANVAS_HEADER = 0xFF003002
TRACING_IMAGE = 0xFF003011
PREVIEW = 0xFF003081
FULL_COMPOSITE = 0xFF003B00
STENCIL_BLOCK = 0xFF003800
MASK_IMAGE = 0xFF00380D
LAYER_PAINT_DATA = 0xFF003086
LAYER_GRAIN_PNG = 0xFF003088
OLD_COLOUR_PLANE = 0xFF00300B
PAINTING_VERSION = 0x00020500
GRAIN_SHARE = 8  # kPaintingReadGrains: the largest grains a painting read's share holds


def chunk(chunk_id, payload):
    return struct.pack('<IQ', chunk_id, len(payload)) + payload


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(w, h, bits, rows_data):
    colour_type = 0  # grey
    header = struct.pack('>IIBBBBB', w, h, bits, colour_type, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) + png_chunk(b'IDAT', zlib.compress(rows_data, 9)) +
            png_chunk(b'IEND', b''))


def one_bit_png(w, h):
    return png(w, h, 1, bytes(h * (1 + (w + 7) // 8)))


def cut_one_bit_png(w, h, rows=16):
    """A one-bit PNG of w x h whose data ends after its first rows: its header asks for what a large
    picture costs (a budget is charged by the header), its decode stops at once."""
    return png(w, h, 1, bytes(rows * (1 + (w + 7) // 8)))


def png_with_tail(w=64, h=64, tail=32 << 20):
    return png(w, h, 8, bytes(h * (1 + w) + tail))


def jbig_tiff(w, h):
    strip = b'\x00\x00\x01\x00' + struct.pack('>III', w, h, 128) + b'\x08\x00\x00\x00' + bytes(64)
    entries = [(256, 4, 1, w), (257, 4, 1, h), (258, 3, 1, 1), (259, 3, 1, 34661), (262, 3, 1, 0),
               (273, 4, 1, 0), (277, 3, 1, 1), (278, 4, 1, h), (279, 4, 1, len(strip))]
    ifd_at = 8
    strip_at = ifd_at + 2 + 12 * len(entries) + 4
    out = b'II*\x00' + struct.pack('<I', ifd_at) + struct.pack('<H', len(entries))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = strip_at
        packed = struct.pack('<H', value) + b'\x00\x00' if kind == 3 else struct.pack('<I', value)
        out += struct.pack('<HHI', tag, kind, count) + packed
    return out + struct.pack('<I', 0) + strip


def arithmetic_jpeg(w, h):
    segment = lambda marker, body: struct.pack('>BBH', 0xFF, marker, len(body) + 2) + body
    frame = struct.pack('>BHHB', 8, h, w, 1) + bytes([1, 0x11, 0])
    scan = bytes([1, 1, 0x00]) + bytes([0, 63, 0])
    return (b'\xff\xd8' + segment(0xC9, frame) + segment(0xCC, bytes([0x00, 0x10])) + segment(0xDA, scan) +
            bytes(4096) + b'\xff\xd9')


def painting(chunks, product=b'Tintora 2', version=PAINTING_VERSION):
    return b'Quillmoor Labs Project file. \r\n' + product + b'\r\n' + struct.pack('<I', version) + b''.join(chunks)


def canvas(w, h):
    return chunk(CANVAS_HEADER, b'\x00\x00' + struct.pack('<ii', w, h))


def template_block():
    """The stroke point and the record's chunks of the image_block seed, the mask image chunk last."""
    data = open(os.path.join(CORPUS, 'StencilBlockFuzz', 'image_block'), 'rb').read()
    point, (block_id, length) = data[:4], struct.unpack('<IQ', data[4:16])
    assert block_id == STENCIL_BLOCK
    inner, at = [], 16
    while at < 16 + length:
        chunk_id, size = struct.unpack('<IQ', data[at:at + 12])
        inner.append((chunk_id, data[at + 12:at + 12 + size]))
        at += 12 + size
    return point, [c for c in inner if c[0] != MASK_IMAGE]


def stencil_payload(mask):
    _, inner = template_block()
    return b''.join(chunk(i, p) for i, p in inner) + chunk(MASK_IMAGE, mask)


def stencil_block_input(mask):
    point, _ = template_block()
    return point + chunk(STENCIL_BLOCK, stencil_payload(mask))


def layer(grains):
    return chunk(LAYER_PAINT_DATA, b''.join(chunk(LAYER_GRAIN_PNG, g) for g in grains))


def write(corpus, name, data):
    with open(os.path.join(CORPUS, corpus, name), 'wb') as out:
        out.write(data)


def main():
    grain = one_bit_png(4096, 4096)
    big_mask = one_bit_png(8192, 8192)
    # A fuzzer gives one input 25 s, and under its instrumentation making a large image's rows alone
    # takes seconds: the seeds that hold many large pictures keep large only the pictures the read
    # passes over undecoded, and cut the others short.
    cut_grain = cut_one_bit_png(2048, 2048)
    cut_mask = cut_one_bit_png(8192, 8192)
    write('PaintingFileFuzz', 'grains_past_their_share',
          painting([canvas(64, 64)] + [layer([cut_grain])] * (GRAIN_SHARE + 1)))
    write('PaintingFileFuzz', 'grains_24_in_one_record', painting([canvas(64, 64), layer([grain] * 24)]))
    write('PaintingFileFuzz', 'older_200_colour_planes',
          painting([canvas(1024, 1024)] + [chunk(OLD_COLOUR_PLANE, one_bit_png(1024, 1024))] * 200, b'Tintora', 1))
    write('PaintingFileFuzz', 'jbig_mask',
          painting([canvas(64, 64), chunk(STENCIL_BLOCK, stencil_payload(jbig_tiff(8192, 8192)))]))
    write('PaintingFileFuzz', 'arithmetic_jpeg_tracing',
          painting([canvas(64, 64), chunk(TRACING_IMAGE, arithmetic_jpeg(8192, 8192))]))
    write('PaintingFileFuzz', 'png_tail_tracing_and_mask',
          painting([canvas(64, 64), chunk(TRACING_IMAGE, png_with_tail()),
                    chunk(STENCIL_BLOCK, stencil_payload(png_with_tail()))]))
    before = [chunk(STENCIL_BLOCK, stencil_payload(big_mask))] * 3
    after = [chunk(STENCIL_BLOCK, stencil_payload(cut_mask))]
    write('PaintingFileFuzz', 'masks_past_budget_before_header', painting(before + [canvas(64, 64)] + after))

    write('LayerRecordFuzz', 'grains_24_in_one_record', layer([grain] * 24))
    write('LayerRecordFuzz', 'png_tail_grain', layer([png_with_tail()]))

    write('StencilBlockFuzz', 'jbig_mask', stencil_block_input(jbig_tiff(2048, 2048)))
    write('StencilBlockFuzz', 'arithmetic_jpeg_mask', stencil_block_input(arithmetic_jpeg(2048, 2048)))
    write('StencilBlockFuzz', 'png_tail_mask', stencil_block_input(png_with_tail()))

    previews = {
        'jbig_preview': chunk(PREVIEW, jbig_tiff(2048, 2048)),
        'arithmetic_jpeg_preview': chunk(PREVIEW, arithmetic_jpeg(2048, 2048)),
        'png_tail_preview': chunk(PREVIEW, png_with_tail()),
        'png_tail_full': chunk(FULL_COMPOSITE, png_with_tail()),
    }
    for corpus in ('ThumbnailExtractorFuzz', 'ThumbnailProviderFuzz', 'PreviewReaderFuzz'):
        for name, picture in previews.items():
            write(corpus, name, painting([canvas(640, 480), picture]))


if __name__ == '__main__':
    main()
