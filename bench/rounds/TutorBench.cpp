// The tutorial round, two ways:
//
//   BM_TutorialWholeScript          the whole script headless on the manual clock over the
//                                   engine's test art, Next pressed as soon as it shows and the
//                                   dealer's OK once enabled; reports clock time over wall time
//                                   (goal: at least 1000)
//   BM_TutorialPointerDragFrame     the real tutorial (offline, built main art) mid-drag: a frame
//                                   where only the fake pointer and the dragged card move, and a
//                                   full redraw of the same screen, timed in the same run
//                                   (goal: the frame at most 20 % of the full redraw)
#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "LaunchedGame.h"
#include "TutorFixture.h"
#include "platform/core/Log.h"
#include "platform/host/HostOptions.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/services/AppFolders.h"
#include "shell/Hogpile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_TutorialWholeScript(benchmark::State& state) {
    rt::Log::setEchoToStderr(false);
    double clockMs = 0, wallMs = 0;
    for (auto _ : state) {
        rt::Context context;
        rt::Runtime runtime(std::make_unique<rt::ManualClock>());
        auto app = mApp::launch<roundtest::TestApp>(runtime.stage());
        runtime.advance(50);
        app->DWIDTH = 760;
        app->DHEIGHT = 540;
        roundtest::TutorShell shell(*app);
        auto tutor = std::make_shared<fpTutor>(shell, "Hogpile");
        shell.engine = tutor.get();
        shell.pig.setEngine(tutor.get());
        const double clockStart = mTimer::getCurTime();
        const auto wallStart = Clock::now();
        for (int t = 0; t < 200000 && shell.endTutorCalls == 0; t += 10)
            if (!testsupport::pressWhatTheTutorialShows(*tutor)) runtime.advance(10);
        wallMs += msSince(wallStart);
        clockMs += mTimer::getCurTime() - clockStart;
        if (tutor->stepsRun != 34 || shell.endTutorCalls != 1) state.SkipWithError("the script did not end");
        shell.pig.setEngine(nullptr);
        tutor.reset();
    }
    state.counters["clock_over_wall"] = wallMs > 0 ? clockMs / wallMs : 0;
    state.counters["clock_s_per_tutorial"] = clockMs / 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TutorialWholeScript)->Unit(benchmark::kMillisecond);

// "How to play" from the first screen, run to the middle of the drag.
struct MidDrag : benchgame::LaunchedGame {
    std::shared_ptr<fpTutor> tutor;
    std::string broken;

    MidDrag() : LaunchedGame("hogpile-tutor-bench") {
        if (!app->handedOver()) {
            broken = "the start-up chain did not hand over";
            return;
        }
        runtime->stage().inputMouseMove(600, 480);
        app->onTutorMe();
        tutor = std::dynamic_pointer_cast<fpTutor>(app->fp);
        if (!tutor) {
            broken = "How to play made no tutorial engine";
            return;
        }
        for (int t = 0; t < 60000; t += 10) {
            auto* leg = tutor->activeObj.get();
            if (leg && leg->callback == &fpTutor::dragToOtherDone && leg->whichStep == leg->flySteps / 2) break;
            if (!testsupport::pressWhatTheTutorialShows(*tutor)) runtime->advance(10);
        }
        if (!tutor->activeObj || tutor->activeObj->callback != &fpTutor::dragToOtherDone) broken = "no drag under way";
    }
    ~MidDrag() override { tutor.reset(); }
};

void BM_TutorialPointerDragFrame(benchmark::State& state) {
    MidDrag m;
    if (!m.broken.empty()) {
        state.SkipWithError(m.broken.c_str());
        return;
    }
    rt::Stage& stage = m.runtime->stage();
    auto target = rt::PixelBuffer::create(static_cast<int>(stage.stageWidth()), static_cast<int>(stage.stageHeight()),
                                          false, 0xFF000000u);
    rt::Renderer renderer;
    benchgame::drawStandingScreen(renderer, stage, *target);
    auto pointer = m.tutor->fakeCursor;
    auto& card = *m.tutor->cardSprites[static_cast<size_t>(m.tutor->activeObj->card)];
    const rt::Point p0{pointer->x(), pointer->y()}, c0 = card.getPosition();
    double frameMs = 0, fullMs = 0;
    int step = 0;
    for (auto _ : state) {
        // A step of the drag a frame, there and back, as the demonstration moves them.
        const int t = step++ % 20;
        const int d = t < 10 ? t : 20 - t;
        pointer->setX(p0.x - d * 15);
        pointer->setY(p0.y + d);
        card.setPositionXY(static_cast<int>(c0.x) - d * 15, static_cast<int>(c0.y) + d);
        auto start = Clock::now();
        benchmark::DoNotOptimize(renderer.render(stage, *target));
        frameMs += msSince(start);
    }
    // The full redraw of the same screen in the same run: everything drawn
    // from nothing, every filter run.
    constexpr int kFull = 20;
    for (int i = 0; i < kFull; ++i) {
        renderer.reset();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(renderer.render(stage, *target));
        fullMs += msSince(start);
    }
    frameMs /= static_cast<double>(state.iterations());
    fullMs /= kFull;
    state.counters["frame_ms"] = frameMs;
    state.counters["full_redraw_ms"] = fullMs;
    state.counters["frame_over_full"] = fullMs > 0 ? frameMs / fullMs : 0;
}
BENCHMARK(BM_TutorialPointerDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
