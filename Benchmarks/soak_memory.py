"""Whether a soak's memory samples show a leak.

A single sample against another one judges noise: a program whose memory
wanders by a tenth with no trend fails when the first sample falls on a low.
So the judgement looks past the warm-up (the first quarter of the run) and
splits the rest into three windows of equal time; the median of each window
stands for it, and the memory grew when the last window's median is more
than LIMIT above the first's. Steady growth moves the medians; noise with no
trend leaves them where they were.
"""

import statistics

LIMIT = 0.10  # growth between the first and the last judged window
WARM_UP = 0.25  # the share of the run that is not judged
WINDOWS = 3
MIN_PER_WINDOW = 3  # samples a window needs for its median to mean anything


class Verdict:
    """The medians of the judged windows (KiB), in order, and the growth
    from the first to the last as a fraction; `judged` is False when there
    were too few samples to say anything."""

    def __init__(self, medians):
        self.medians = medians
        self.judged = bool(medians)
        self.growth = (medians[-1] - medians[0]) / medians[0] if self.judged and medians[0] > 0 else 0.0

    @property
    def leaking(self):
        return self.judged and self.growth > LIMIT

    @property
    def failure(self):
        """Why the memory check does not pass, or None: a soak too short to
        judge has not shown that nothing leaks, so it is no pass either."""
        if not self.judged:
            return ("memory was not judged: too few samples past the warm-up "
                    f"(each of the {WINDOWS} windows needs {MIN_PER_WINDOW}); run the soak longer")
        if self.leaking:
            return (f"memory grew by more than {100 * LIMIT:.0f} % from the first to the last judged window "
                    "of the run")
        return None


def judge(samples, seconds):
    """`samples`: (seconds since the start, resident memory in KiB) over a run
    of `seconds`, in time order."""
    start = seconds * WARM_UP
    width = (seconds - start) / WINDOWS
    windows = [[] for _ in range(WINDOWS)]
    for t, rss in samples:
        if t < start:
            continue
        windows[min(WINDOWS - 1, int((t - start) / width))].append(rss)
    if width <= 0 or any(len(w) < MIN_PER_WINDOW for w in windows):
        return Verdict([])
    return Verdict([statistics.median(w) for w in windows])
