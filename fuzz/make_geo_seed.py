#!/usr/bin/env python3
"""Writes corpus/geo_db/two_places.mmdb: the smallest location database the
fuzz target can start from. One tree node sends addresses whose first bit is
0 (all of IPv4, 2001::/16 ...) to a city and the others to a country with no
city; the metadata says IPv6, 24-bit records. Run it again to regenerate."""
import pathlib
import struct


def text(s):
    b = s.encode()
    assert len(b) < 29
    return bytes([(2 << 5) | len(b)]) + b


def double(v):
    return bytes([(3 << 5) | 8]) + struct.pack(">d", v)


def uint(kind, v):
    b = v.to_bytes((v.bit_length() + 7) // 8, "big")
    if kind in (5, 6):  # uint16, uint32
        return bytes([(kind << 5) | len(b)]) + b
    return bytes([len(b), kind - 7]) + b  # extended types (uint64)


def mapping(items):
    assert len(items) < 29
    return bytes([(7 << 5) | len(items)]) + b"".join(text(k) + v for k, v in items)


def array(items):
    return bytes([len(items), 11 - 7]) + b"".join(items)


city = mapping([
    ("city", mapping([("names", mapping([("en", text("Testville"))]))])),
    ("country", mapping([("iso_code", text("TV")), ("names", mapping([("en", text("Testland"))]))])),
    ("location", mapping([("latitude", double(51.5)), ("longitude", double(-0.125))])),
])
country = mapping([
    ("country", mapping([("iso_code", text("ZZ"))])),
    ("location", mapping([("latitude", double(0.0)), ("longitude", double(10.0))])),
])

node_count = 1
separator = 16
left = node_count + separator + 0
right = node_count + separator + len(city)
tree = left.to_bytes(3, "big") + right.to_bytes(3, "big")
metadata = mapping([
    ("node_count", uint(6, node_count)),
    ("record_size", uint(5, 24)),
    ("ip_version", uint(5, 6)),
    ("database_type", text("Pelmar-Seed-City")),
    ("languages", array([text("en")])),
    ("binary_format_major_version", uint(5, 2)),
    ("binary_format_minor_version", uint(5, 0)),
    ("build_epoch", uint(9, 1767225600)),
    ("description", mapping([("en", text("fuzz seed"))])),
])
out = pathlib.Path(__file__).parent / "corpus" / "geo_db" / "two_places.mmdb"
out.write_bytes(tree + bytes(separator) + city + country + b"\xab\xcd\xefMaxMind.com" + metadata)
