// The sprite table: loading into slots, releasing, and what a loss of the display does to it.
#include "state/sprites.hpp"

#include <algorithm>
#include <optional>

#include "image/image_file.hpp"

namespace sk::sprites {

namespace {

// Keeps decoded sprites in a table indexed by number and, beside it, a record of why a slot was
// emptied. A load ends with either a sprite and no vacancy, or an empty slot and a vacancy with
// the path and reason. release_all turns loaded slots into vacancies, and reload_after_loss runs
// load again for the mode 0 sprites. Callers pass the pixel format and must keep the number from
// being negative.
std::vector<std::optional<Sprite>>& table() {
  static std::vector<std::optional<Sprite>> t(kInitialSlots);
  return t;
}

// Only slots emptied by a failed load or a release are kept; any other empty slot was never
// loaded.
std::map<int, Vacancy>& vacancies() {
  static std::map<int, Vacancy> v;
  return v;
}

}  // namespace

std::string native_path(const char* path) {
  std::string p = path ? path : "";
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

void reset_table() {
  table().assign(kInitialSlots, std::nullopt);
  vacancies().clear();
}

int table_size() {
  return static_cast<int>(table().size());
}

const Sprite* find(int number) {
  auto& t = table();
  if (number < 0 || number >= static_cast<int>(t.size()) || !t[number]) return nullptr;
  return &*t[number];
}

// A loaded slot and one never loaded both give the default Vacancy; find tells them apart.
Vacancy vacancy(int number) {
  const auto it = vacancies().find(number);
  return it != vacancies().end() ? it->second : Vacancy{};
}

bool load(int number, const std::string& path, int mode, PixelFormat format, bool reloading) {
  auto& t = table();
  if (number >= static_cast<int>(t.size())) {
    // Growing may move the sprites, so pointers obtained from find earlier no longer hold.
    t.resize(static_cast<std::size_t>(number) + kInitialSlots);
  }
  t[number].reset();
  auto refuse = [&](std::string reason) {
    vacancies()[number] = Vacancy{Vacancy::Cause::Unusable, path, std::move(reason), reloading};
    return false;
  };
  ImageFile decoded = load_image_file(path, format);
  if (!decoded.image) return refuse(std::move(decoded.error));
  t[number] = Sprite{std::move(*decoded.image), mode, path, 0, false, {}};
  // The spans follow from the pixels and the key, so a change of either calls for building them
  // again.
  t[number]->spans = build_key_spans(t[number]->pixels.view(), t[number]->key);
  // Drops the record of an earlier failure or release, which would otherwise outlive the
  // successful load.
  vacancies().erase(number);
  return true;
}

void release_all() {
  auto& t = table();
  for (std::size_t n = 0; n < t.size(); ++n) {
    if (!t[n]) continue;
    // Recorded before the reset, which destroys the path.
    vacancies()[static_cast<int>(n)] = Vacancy{Vacancy::Cause::Released, t[n]->path, {}, false};
    t[n].reset();
  }
}

void mark_lost() {
  for (auto& slot : table()) {
    if (slot && slot->mode == 0) slot->lost = true;
  }
}

std::vector<int> reload_after_loss(PixelFormat format) {
  std::vector<int> reloaded;
  auto& t = table();
  for (std::size_t n = 0; n < t.size(); ++n) {
    if (t[n] && t[n]->mode == 0) {
      const std::string path = t[n]->path;
      load(static_cast<int>(n), path, 0, format, true);
      reloaded.push_back(static_cast<int>(n));
    }
  }
  return reloaded;
}

}  // namespace sk::sprites
