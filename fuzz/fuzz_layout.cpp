// Fuzz target: the input side of the layout engine. Any template of the
// program's own set (collected from the sources at build time) reads any
// record text into any list of targets, and what was read is written back
// through the same template. The single-field conversions get the record
// too.
//
// Input: two bytes choose the template, one byte the number of targets, one
// byte per target its kind (and, for a text, its length); the rest is the
// record text, one record per line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"

namespace {

constexpr const char* kTemplates[] = {
#include "templates.inc"
};
constexpr std::size_t kTemplateCount = sizeof(kTemplates) / sizeof(kTemplates[0]);

const std::vector<qor::Layout>& Layouts() {
  static const std::vector<qor::Layout>* layouts = [] {
    auto* v = new std::vector<qor::Layout>;
    for (const char* t : kTemplates) v->emplace_back(t);
    return v;
  }();
  return *layouts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const qor::Layout& layout = Layouts()[(data[0] | data[1] << 8) % kTemplateCount];
  const std::size_t targetCount = data[2] % 48;
  if (size < 3 + targetCount) return 0;
  const std::uint8_t* kinds = data + 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 3 + targetCount),
                              size - 3 - targetCount);

  // Storage first, so the targets' pointers stay put.
  std::vector<std::string> texts(targetCount);
  std::vector<std::int32_t> integers(targetCount, 0);
  std::vector<float> floats(targetCount, 0.0f);
  std::vector<qor::Target> targets;
  targets.reserve(targetCount);
  for (std::size_t i = 0; i < targetCount; ++i) {
    switch (kinds[i] % 3) {
      case 0:
        texts[i].assign(kinds[i] / 3 % 81, '?');
        targets.emplace_back(texts[i].data(), texts[i].size());
        break;
      case 1: targets.emplace_back(&integers[i]); break;
      default: targets.emplace_back(&floats[i]); break;
    }
  }

  std::size_t pos = 0;
  auto next_record = [&](std::string* record) {
    if (pos > text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    record->assign(text.substr(pos, end - pos));
    pos = end + 1;
    return true;
  };
  const qor::ReadStatus status = layout.Read(next_record, targets);

  std::vector<qor::Item> items;
  for (std::size_t i = 0; i < targetCount; ++i) {
    switch (targets[i].kind()) {
      case qor::Target::Kind::kText: items.emplace_back(std::string_view(texts[i])); break;
      case qor::Target::Kind::kInteger: items.emplace_back(integers[i]); break;
      case qor::Target::Kind::kFloat: items.emplace_back(floats[i]); break;
    }
  }
  if (status == qor::ReadStatus::kOk) layout.Write(items);

  // The single-field conversions on the first line as a field of its width.
  const std::string_view first = text.substr(0, std::min<std::size_t>(text.find('\n'), text.size()));
  float f = 0.0f;
  std::int32_t n = 0;
  if (qor::ParseFloatField(first, data[2] % 8, &f)) {
    const int width = 1 + data[0] % 20;
    qor::FormatFloat(f, width, data[1] % width);
  }
  if (qor::ParseIntegerField(first, &n)) qor::FormatInteger(n, 1 + data[1] % 12);
  return 0;
}
