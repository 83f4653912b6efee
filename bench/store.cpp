// Cost of one explicit save with every key changed: the worst case the game meets when a
// whole save snapshot is restored and then saved.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"

namespace {

void BM_SaveChangedKeys(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string pattern = (std::filesystem::temp_directory_path() / "purrvale-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("StarSave" + std::to_string(i));
  {
    engine::KeyValueStore store;
    store.Open(dir / "prefs.db");
    int generation = 0;
    for (auto _ : state) {
      state.PauseTiming();
      ++generation;
      for (int i = 0; i < count; ++i) {
        // A mix like the save's: mostly ints, some date texts.
        if (i % 8 == 0) {
          store.SetString(keys[i], "2024/06/11 08:30:" + std::to_string(generation % 60));
        } else {
          store.SetInt(keys[i], generation);
        }
      }
      state.ResumeTiming();
      if (!store.Save()) state.SkipWithError("save failed");
    }
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SaveChangedKeys)->Arg(2500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
