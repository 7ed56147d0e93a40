// The language choice at start-up over a fully installed program: the Languages folder listed, the
// stored choice read and matched against every language folder. Items are language folders.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "app/startup/CEKXApp.h"
#include "tests/support/StartupKit.h"

namespace {

constexpr const char* kCodes[] = {"EN", "FR", "DE", "NL", "IT", "ES", "JA", "RU", "CN",
                                  "SCN", "CH", "SCH", "PT", "TR", "EL", "PB", "ESLA", "KO"};
constexpr int64_t kFolderCount = int64_t(std::size(kCodes));

// The stored choice names the last folder of the listing, in lower case: every folder is compared.
void ChooseLanguageOverAllFolders(benchmark::State& state)
{
    tztest::StartupFolders folders;
    for (const char* code : kCodes) folders.PutLanguage(code, u"name", u"notice");
    folders.PutSupport("language.prs", tztest::Utf16Bytes(u"tr"));
    tztest::StartupApp app;
    for (auto _ : state) {
        benchmark::DoNotOptimize(app.ChooseLanguage());
        if (app.GetLanguageFolders().Count() != kFolderCount) state.SkipWithError("folders not listed");
    }
    state.SetItemsProcessed(state.iterations() * kFolderCount);
}
BENCHMARK(ChooseLanguageOverAllFolders);

} // namespace
