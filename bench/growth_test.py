#!/usr/bin/env python3
"""The growth classifier on synthetic series at the bench's sizes: each is
told its own model, and a series that no model explains is told none."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import growth  # noqa: E402
import report  # noqa: E402

# The bench's size ranges: random keys, ascending keys, lists.
RANGES = {"2^6..2^18": range(6, 19), "2^6..2^14": range(6, 15), "2^6..2^13": range(6, 14)}


def series(cost, log2_sizes, noise=0.0):
    """c(n) at the sizes, each count off by noise of itself, up and down in turn."""
    return {1 << k: round(cost(1 << k) * (1 + noise * (-1) ** k)) for k in log2_sizes}


CASES = [
    # cost c(n), the model it has
    (lambda n: 121 * n, "N"),
    (lambda n: 920 * n + 3000, "N"),
    (lambda n: 9 * n * math.log2(n) + 194 * n, "N log N"),
    (lambda n: 12.5 * n * math.log2(n) + 1000 * n, "N log N"),
    (lambda n: n * math.log2(n) ** 2, "N log^2 N"),
    (lambda n: 2 * n * math.log2(n) ** 2 + 300 * n, "N log^2 N"),
    (lambda n: n ** 1.5, "N^1.5"),
    (lambda n: n ** 1.5 + 200 * n, "N^1.5"),
    (lambda n: 3 * n * n + 200 * n, "N^2"),
    (lambda n: 1.5 * n * n + 170 * n, "N^2"),
    (lambda n: n ** 3 + 50 * n * n, "N^3"),
    (lambda n: n ** 2.5, None),
    (lambda n: n * (1.0001 ** n), None),
]


class classifier(unittest.TestCase):
    def test_each_series_gets_its_model(self):
        for name, sizes in RANGES.items():
            for cost, model in CASES:
                counts = series(cost, sizes)
                with self.subTest(sizes=name, model=model, c_at_2_12=cost(4096)):
                    self.assertEqual(growth.model_of(counts), model)

    def test_noise_does_not_make_a_series_curve(self):
        # A more curved model fits alternating noise a little better; the
        # simplest model within the margin is still the series' own.
        noisy = [
            (lambda n: 121 * n, 0.00013, "N"),
            (lambda n: 121 * n, 0.003, "N"),
            (lambda n: 9 * n * math.log2(n) + 194 * n, 0.001, "N log N"),
            (lambda n: 3 * n * n + 200 * n, 0.001, "N^2"),
            (lambda n: 121 * n, 0.02, None),
        ]
        for name, sizes in RANGES.items():
            for cost, noise, model in noisy:
                counts = series(cost, sizes, noise)
                with self.subTest(sizes=name, model=model, noise=noise):
                    self.assertEqual(growth.model_of(counts), model)

    def test_a_wrong_model_shows_a_negative_term(self):
        counts = series(lambda n: n ** 1.5 + 200 * n, RANGES["2^6..2^18"])
        self.assertIn("negative term", growth.formula(counts, "N log N"))
        self.assertNotIn("negative term", growth.formula(counts, "N^1.5"))

    def test_fitted_terms_are_the_series_own(self):
        counts = series(lambda n: 9 * n * math.log2(n) + 194 * n, RANGES["2^6..2^18"])
        a, b, residual = growth.fit(counts, "N log N")
        self.assertAlmostEqual(a, 9, places=2)
        self.assertAlmostEqual(b, 194, places=0)
        self.assertLess(residual, 1e-4)


class report_of_growth(unittest.TestCase):
    def test_a_family_of_other_growth_than_declared_fails(self):
        sizes = RANGES["2^6..2^18"]
        families = {
            "declared_right": {"model": "N log N",
                               "counts": series(lambda n: 9 * n * math.log2(n) + 194 * n, sizes)},
            "n_to_the_1.5": {"model": "N log N", "counts": series(lambda n: n ** 1.5, sizes)},
            "unexplained": {"model": "N^2", "counts": series(lambda n: n ** 2.5, sizes)},
        }
        with open(os.devnull, "w", encoding="utf-8") as quiet:
            stdout, sys.stdout = sys.stdout, quiet
            try:
                wrong = report.growth_table(families)
            finally:
                sys.stdout = stdout
        self.assertEqual(wrong, ["n_to_the_1.5", "unexplained"])


if __name__ == "__main__":
    unittest.main()
