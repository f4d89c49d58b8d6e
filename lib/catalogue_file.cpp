#include "catalogue_file.h"

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The C library maps a catalogue and follows the offsets in it without
// checking them against the size of the file, so every table and every
// string that a lookup can reach is checked here instead.

namespace {

const uint32_t catalogue_magic = 0x950412de;
const size_t header_size = 28;

struct CatalogueImage {
  const unsigned char *data;
  uint64_t size;
  bool swapped;
};

uint32_t word_at(const CatalogueImage *image, uint64_t offset) {
  uint32_t value;
  memcpy(&value, image->data + offset, sizeof value);
  return image->swapped ? __builtin_bswap32(value) : value;
}

// A table of count entries inside the image, aligned as the C library reads
// its words in place.
bool table_fits(const CatalogueImage *image, uint64_t offset, uint64_t count,
                uint64_t entry_size) {
  return offset % 4 == 0 && offset <= image->size &&
         count * entry_size <= image->size - offset;
}

// Each entry is a length and an offset; the string, its NUL included, must
// lie inside the image, since lookups compare with strcmp.
bool strings_fit(const CatalogueImage *image, uint64_t table, uint64_t count) {
  for (uint64_t k = 0; k < count; ++k) {
    const uint64_t length = word_at(image, table + 8 * k);
    const uint64_t offset = word_at(image, table + 8 * k + 4);
    if (offset >= image->size || length >= image->size - offset ||
        image->data[offset + length] != '\0')
      return false;
  }
  return true;
}

bool is_prime(uint64_t n) {
  if (n < 2)
    return false;
  for (uint64_t d = 2; d * d <= n; ++d)
    if (n % d == 0)
      return false;
  return true;
}

// A lookup probes the hash table with a step below its size until it meets
// the message or an empty slot. Only a prime size makes every step visit
// every slot, so only then does an empty slot end every search.
bool hash_table_is_sound(const CatalogueImage *image, uint64_t count) {
  const uint64_t slots = word_at(image, 20);
  const uint64_t offset = word_at(image, 24);
  if (slots <= 2) // the C library does not use so small a table
    return true;
  if (!table_fits(image, offset, slots, 4) || !is_prime(slots))
    return false;
  bool some_empty = false;
  for (uint64_t k = 0; k < slots; ++k) {
    const uint64_t entry = word_at(image, offset + 4 * k);
    if (entry > count)
      return false;
    some_empty = some_empty || entry == 0;
  }
  return some_empty;
}

} // namespace

int catalogue_image_is_harmless(const unsigned char *data, size_t size) {
  if (size < header_size)
    return 1;
  CatalogueImage image = {data, size, false};
  const uint32_t magic = word_at(&image, 0);
  if (magic != catalogue_magic) {
    if (magic != __builtin_bswap32(catalogue_magic))
      return 1;
    image.swapped = true;
  }
  const uint32_t major_revision = word_at(&image, 4) >> 16;
  if (major_revision > 1)
    return 1;
  // Revision 1 adds tables of system-dependent strings, which no catalogue
  // of ours needs; such a file is not vouched for.
  if (major_revision == 1)
    return 0;

  const uint64_t count = word_at(&image, 8);
  const uint64_t originals = word_at(&image, 12);
  const uint64_t translations = word_at(&image, 16);
  return table_fits(&image, originals, count, 8) &&
         table_fits(&image, translations, count, 8) &&
         strings_fit(&image, originals, count) &&
         strings_fit(&image, translations, count) &&
         hash_table_is_sound(&image, count);
}

int catalogue_file_is_harmless(const char *path) {
  struct stat status;
  if (stat(path, &status) != 0)
    return 1;
  // Opening a pipe or a device could block or read without end.
  if (!S_ISREG(status.st_mode))
    return 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return 1;
  int harmless = 0;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if (size < header_size || size > SIZE_MAX) {
      harmless = 1; // refused by the C library as well
    } else {
      void *map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        harmless = catalogue_image_is_harmless(
            static_cast<const unsigned char *>(map), size);
        munmap(map, size);
      }
    }
  }
  close(fd);
  return harmless;
}
