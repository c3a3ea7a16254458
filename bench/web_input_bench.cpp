// The web-input codec on forms and Cookie headers of growing size, distinct names each: the
// fitted complexity shows the parse stays linear (a walk over the names seen so far made a
// form of 100,000 fields cost 34 s and cookies of 0.6 MB 12 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/http/web_input.h"

namespace {

using quarnix::platform::FieldSyntax;

std::string Fields(std::int64_t count, const char* separator) {
  std::string text;
  for (std::int64_t i = 0; i < count; ++i) {
    text += (i ? separator : "") + ("name" + std::to_string(i)) + "=v%41+" + std::to_string(i);
  }
  return text;
}

void Parse(benchmark::State& state, const char* separator, FieldSyntax syntax) {
  const std::string text = Fields(state.range(0), separator);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quarnix::platform::ParseWebFields(text, syntax));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseForm(benchmark::State& state) { Parse(state, "&", FieldSyntax::kForm); }
void BM_ParseCookies(benchmark::State& state) { Parse(state, "; ", FieldSyntax::kCookie); }

BENCHMARK(BM_ParseForm)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_ParseCookies)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oN);

}  // namespace
