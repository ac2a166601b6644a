#pragma once
// Reads a scrambled, compressed data file into an image in one pass: the file is read, unscrambled and
// inflated once into memory reserved up front, which grows by use rather than by copying. The result is
// the same as reading the file whole, unscrambling it and inflating it with zlib: a damaged or cut
// stream keeps exactly what inflated before the failure.

#include "app/MV_Pub.h"

// Appends the inflated content to image; false when the file cannot be read (missing, not a regular
// file), is no valid zlib stream (whatever inflated before the damage stays in the image), or would
// inflate beyond bound bytes (no bound when negative): then nothing is kept, so that a file made to
// inflate without end costs neither the memory nor the time.
bool InflateDataFile(const QString &nativePath, const QString &key, TMemoryStream &image, qint64 bound = -1);

// Unscrambles (or scrambles: the same XOR) bytes that begin at byte offset of their file, a multiple of
// 4: each 4-byte group is XORed, as a little-endian word, with one key unit widened to 32 bits.
void ScrambleBytes(char *data, qint64 size, qint64 offset, const QString &key);
