// The frames of a clip, written through the output sink of their name.
#include "RenderClip.h"

#include "Exit.h"
#include "InstanceRun.h"
#include "Output.h"
#include "Progress.h"

#include <cstdio>

namespace render_tool {

// Renders a clip frame by frame in time order and hands each picture to a sink, whose result is
// committed once at the end. The output name, the size and the input are checked before the sink
// opens, so a bad argument ends the run before any output is begun. One InstanceRun serves the
// whole loop, so the plugin's state carries over from frame to frame. A failure inside the loop or
// at the commit discards the output.
int renderClip(Session& s, int32_t width, int32_t height) {
    const RenderJob& job = s.job;
    std::string problem;
    OutputPlan plan;
    if (!planOutput(job.out, plan, problem))
        return complain(kExitUsage, problem);
    // 4:2:0 stores colour at half the width and height, so 641x360 is refused here; the other
    // output kinds take odd sizes.
    if (plan.kind == OutputKind::Mp4 && (width % 2 != 0 || height % 2 != 0))
        return complain(kExitUsage, "an MP4 (H.264, 4:2:0) needs an even width and height, not " +
                                        std::to_string(width) + "x" + std::to_string(height));
    if (!s.input.start(job.input, width, height, job.fps, job.time, problem))
        return complain(kExitUsage, problem);

    EncodeSettings video;
    video.width = width;
    video.height = height;
    video.fps = job.fps;
    video.frames = job.frames;
    video.audioPath = job.audio;
    video.audioStart = job.time;
    std::unique_ptr<FrameSink> sink = makeSink(plan, video);
    if (!sink->open(problem))
        return complain(kExitUsage, problem);

    InstanceRun run(s, width, height);
    if (!run.open(s.writes, s.input.at(job.time, false), problem))
        return complain(kExitFailed, problem);
    run.setPictureSource([&s](double t) -> const host::Image& { return s.input.at(t, false); });

    Progress progress("frames", job.frames, !job.quiet);
    const double started = wallSeconds();
    for (int k = 0; k < job.frames; ++k) {
        // Computed from k instead of summed, so rounding does not build up: from 2 s at 30 fps,
        // frame 45 falls at 3.5 s.
        const double t = job.time + k / job.fps;
        const host::Image picture = s.input.at(t, true); // a copy: unseen frames may redraw the test card
        // Tested before the plugin renders, so a missing input picture never reaches the output as
        // a frame.
        if (s.input.failed()) {
            sink->discard();
            return complain(kExitFailed, "the input video gave no frame for " + std::to_string(t) + " s");
        }
        run.frame(t, &picture);
        if (!sink->write(run.readBack(), problem)) {
            sink->discard();
            return complain(kExitFailed, problem);
        }
        progress.step(k + 1);
    }
    progress.finish();
    run.close();
    s.input.stop();
    // The commit can fail even when every write succeeded, so the "wrote" line is printed only
    // after it.
    if (!sink->commit(problem)) {
        sink->discard();
        return complain(kExitFailed, problem);
    }
    const double took = wallSeconds() - started;
    std::printf("wrote %s: %d frame%s of %dx%d from %.3f s at %g fps, in %.1f s (%.1f frames/s) on %s\n",
                job.out.c_str(), job.frames, job.frames == 1 ? "" : "s", width, height, job.time, job.fps,
                took, took > 0 ? job.frames / took : 0.0, s.gl.renderer().c_str());
    return 0;
}

} // namespace render_tool
