#pragma once
// The program's global tables and its application object, set up in a fixed order before the run and
// taken down in the reverse order after it. One explicit routine stands in for static objects, whose
// order across files the language leaves open: each step registers its exit step as it runs, and the
// exit steps run last registered first, so the application object goes before the tables it uses.
#include <functional>
#include <memory>
#include <vector>

class CEKXApp;

class gCStartupTables {
public:
    // Makes the application object; the program's own when empty (tests pass their double).
    using AppFactory = std::function<std::unique_ptr<CEKXApp>()>;
    // Told the name of every construction and exit step as it runs (tests).
    using StepRecorder = std::function<void(const char* name)>;

    explicit gCStartupTables(AppFactory makeApp = {}, StepRecorder record = {});
    // Runs the exit steps.
    ~gCStartupTables();
    gCStartupTables(const gCStartupTables&) = delete;
    gCStartupTables& operator=(const gCStartupTables&) = delete;

    CEKXApp* App() const { return app_.get(); }

private:
    struct ExitStep {
        const char* name = nullptr;
        std::function<void()> run;
    };

    void Record(const char* name) const;
    void AtExit(const char* name, std::function<void()> run);

    StepRecorder record_;
    std::vector<ExitStep> exitSteps_;
    std::unique_ptr<CEKXApp> app_;
};
