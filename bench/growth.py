"""How a family's instruction count c(n) grows with n.

Everything is read off the per-element cost p(n) = c(n) / n over the upper
half of the measured sizes, where the terms that fade with n are gone:
  N^2, N^3   p doubles, or quadruples, for every doubling of n;
  N log N    otherwise, p is a straight line in log2 n whose slope makes at
             least LOG_SHARE of p at the largest n;
  N          and otherwise p is flat.
A per-element term (a printf of each line, a malloc of each node) only lifts
p by a constant, so it neither hides a log n term nor fakes one.
"""
import math

LOG_SHARE = 0.05


def upper(counts):
    """(n, p(n)) for the upper half of the sizes, ascending in n."""
    points = sorted((int(n), c / int(n)) for n, c in counts.items())
    return points[len(points) // 2:]


def line(xs, ys):
    """Least squares y = a x + b: (a, b)."""
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    a = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    return a, my - a * mx


def growth_per_doubling(points):
    """The factor by which p grows, on average, per doubling of n."""
    (n0, p0), (n1, p1) = points[0], points[-1]
    return (p1 / p0) ** (1 / math.log2(n1 / n0))


def model_of(counts):
    """The model that the counts follow: "N", "N log N", "N^2" or "N^3"."""
    points = upper(counts)
    growth = growth_per_doubling(points)
    if growth >= 2 * math.sqrt(2):
        return "N^3"
    if growth >= math.sqrt(2):
        return "N^2"
    slope, _ = line([math.log2(n) for n, _ in points], [p for _, p in points])
    n, p = points[-1]
    return "N log N" if slope * math.log2(n) >= LOG_SHARE * p else "N"


# The term beside the per-element one, c(n) = a n g(n) + b n: g, and a n g(n)
# written out without a.
LEADING = {
    "N log N": (math.log2, "n log2 n"),
    "N^2": (lambda n: n, "n^2"),
    "N^3": (lambda n: n * n, "n^3"),
}


def fit(counts, model):
    """(a, b) of c(n) = a n g(n) + b n over the upper sizes; a is 0 for N."""
    points = upper(counts)
    if model == "N":
        return 0.0, sum(p for _, p in points) / len(points)
    g, _ = LEADING[model]
    return line([g(n) for n, _ in points], [p for _, p in points])


def formula(counts, model):
    """The fitted c(n), written out."""
    a, b = fit(counts, model)
    if model == "N":
        return f"{b:.4g} n"
    return f"{a:.4g} {LEADING[model][1]} + {b:.4g} n"


def loglog_slope(counts):
    """The slope of log c against log n over the upper sizes."""
    points = upper(counts)
    return line([math.log2(n) for n, _ in points], [math.log2(n * p) for n, p in points])[0]
