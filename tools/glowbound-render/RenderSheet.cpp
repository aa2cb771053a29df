// The contact sheet: every style of the plugin, as the plugin names them, on one picture.
#include "RenderSheet.h"

#include "ContactSheet.h"
#include "Exit.h"
#include "InstanceRun.h"
#include "LabelFont.h"
#include "Output.h"
#include "Progress.h"

#include <algorithm>
#include <cstdio>

namespace render_tool {

// Renders one tile per choice of the "Style" option and gathers them, labelled, into a single PNG.
// The input starts at tile size and is shared, while each choice gets its own InstanceRun, so no
// plugin state passes from one tile to the next. Every tile is rendered at the same moment and
// placed by its choice's index. The sink receives only the finished sheet, in one write, and a
// tile that cannot be opened discards it.
int renderSheet(Session& s) {
    const RenderJob& job = s.job;
    std::string problem;
    const host::ParamInfo* style = host::findParam(s.params, "Style");
    if (style == nullptr || style->type != ffgl::TypeOption || style->elements.empty())
        return complain(kExitUsage, "the plugin has no \"Style\" option to make a contact sheet of");
    const double t = job.timeGiven ? job.time : 2.0;
    if (!s.input.start(job.input, job.tileWidth, job.tileHeight, job.fps, t, problem))
        return complain(kExitUsage, problem);

    LabelFont font;
    // The size follows the tile: 135 high gives 15, and tiles lower than 90 stay at 10.
    if (!font.open(std::max(10, job.tileHeight / 9), problem))
        return complain(kExitUsage, problem);
    ContactSheet sheet(job.tileWidth, job.tileHeight, job.columns, int(style->elements.size()), font);
    OutputPlan plan{OutputKind::Png, job.contactSheet, ""};
    // Default encode settings are enough here: the plan is a single PNG, without frame rate or
    // sound.
    std::unique_ptr<FrameSink> sink = makeSink(plan, EncodeSettings());
    if (!sink->open(problem))
        return complain(kExitUsage, problem);

    // The still of a video is its frame at the sheet's moment; the test card moves with each tile's clock.
    const host::Image first = s.input.at(t, false);
    Progress progress("styles", int(style->elements.size()), !job.quiet);
    const double started = wallSeconds();
    for (size_t e = 0; e < style->elements.size(); ++e) {
        // A fresh copy for each tile, so the choices do not pile up. The tile's style is appended
        // last, after a "Style" the user may have set.
        std::vector<host::ParamWrite> writes = s.writes;
        writes.push_back(host::choiceWrite(*style, e));
        InstanceRun run(s, job.tileWidth, job.tileHeight);
        if (!run.open(writes, first, problem)) {
            sink->discard();
            return complain(kExitFailed, problem);
        }
        run.setPictureSource([&s](double at) -> const host::Image& { return s.input.at(at, false); });
        run.frame(t, nullptr);
        sheet.place(int(e), run.readBack(), style->elements[e].name);
        progress.step(int(e) + 1);
    }
    progress.finish();
    s.input.stop();
    // The commit is tried only if the write succeeded; a failure of either discards the sheet.
    if (!sink->write(sheet.image(), problem) || !sink->commit(problem)) {
        sink->discard();
        return complain(kExitFailed, problem);
    }
    std::printf("wrote %s: %zu styles at %.3f s, tiles of %dx%d, in %.1f s on %s\n", job.contactSheet.c_str(),
                style->elements.size(), t, job.tileWidth, job.tileHeight, wallSeconds() - started,
                s.gl.renderer().c_str());
    return 0;
}

} // namespace render_tool
