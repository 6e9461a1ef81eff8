"""The soak's judgement of its memory samples, on recorded series: noise
with no trend passes, a leak fails."""

import os
import sys
import unittest
from pathlib import Path

SOURCE = Path(os.environ.get("TUFTKINS_SOURCE_DIR", Path(__file__).resolve().parents[2]))
sys.path.insert(0, str(SOURCE / "Benchmarks"))

import soak_memory  # noqa: E402

HOUR = 3600


def series(mib_every_two_minutes):
    """(seconds, KiB) samples of an hour's run, one every two minutes."""
    return [(120 * i, round(mib * 1024)) for i, mib in enumerate(mib_every_two_minutes)]


# An hour that warms up to about 100 MiB and then wanders between 96 and 115
# MiB with no trend. Its 10-minute sample (96) fell on a low and its last
# (108) on a high: one sample against the other called it 12 % growth.
WANDERING = series([40, 78, 92, 99, 103, 96, 104, 111,
                    101, 113, 98, 107, 115, 97, 104,
                    110, 99, 106, 114, 100, 96, 109, 112,
                    101, 98, 108, 115, 103, 97, 111, 108])

# The same warm-up, then 0.6 MiB a minute more, under the same kind of noise.
NOISE = [3, -2, 4, -4, 1, -3, 2, 0]
LEAKING = series([40, 78, 92, 99, 103, 96, 104, 99] +
                 [100 + 0.6 * (2 * i - 15) + NOISE[i % len(NOISE)] for i in range(8, 31)])


class SoakMemory(unittest.TestCase):
    def test_noise_with_no_trend_is_no_leak(self):
        verdict = soak_memory.judge(WANDERING, HOUR)
        self.assertTrue(verdict.judged)
        self.assertFalse(verdict.leaking)
        self.assertLess(abs(verdict.growth), 0.03)
        # What the single-sample check saw in the same run.
        mark, end = WANDERING[5][1], WANDERING[-1][1]
        self.assertGreater(end, mark * 1.10)

    def test_steady_growth_is_a_leak(self):
        verdict = soak_memory.judge(LEAKING, HOUR)
        self.assertTrue(verdict.leaking)
        self.assertGreater(verdict.growth, 0.15)
        self.assertEqual(verdict.medians, sorted(verdict.medians))

    def test_the_warm_up_is_not_judged(self):
        # Doubling in the first quarter, flat after it.
        flat = series([50, 60, 70, 80, 90, 100, 100, 100] + [100] * 23)
        self.assertFalse(soak_memory.judge(flat, HOUR).leaking)

    def test_too_few_samples_judge_nothing(self):
        verdict = soak_memory.judge([(0, 1000), (1800, 5000), (3600, 9000)], HOUR)
        self.assertFalse(verdict.judged)
        self.assertFalse(verdict.leaking)

    def test_only_a_judged_run_with_no_leak_passes(self):
        # A run too short to judge has not shown that nothing leaks.
        cases = (
            ("wandering", WANDERING, None),
            ("leaking", LEAKING, "memory grew"),
            ("too short", WANDERING[:12], "not judged"),
            ("no samples", [], "not judged"),
        )
        for name, samples, failure in cases:
            with self.subTest(name):
                verdict = soak_memory.judge(samples, HOUR)
                if failure is None:
                    self.assertIsNone(verdict.failure)
                else:
                    self.assertIn(failure, verdict.failure)


if __name__ == "__main__":
    unittest.main()
