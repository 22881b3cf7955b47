"""How a family's instruction count c(n) grows with n.

Everything is read off the per-element cost p(n) = c(n) / n over the upper
half of the measured sizes, where the terms that fade with n are gone. Each
model is a leading term beside a per-element one, c(n) = a n g(n) + b n, so
p(n) = a g(n) + b is a straight line in g(n); it is fitted by least squares.
The sound models of a series are those whose a and b are not negative (a
negative per-element cost is the sign of a wrong model). Its model is the
simplest sound one whose residual is within MARGIN of the best sound fit, and
only when that fit is close: its residual at most TOLERANCE of p. A model with
more curvature always fits noise a little better, so without the margin a flat
series with a little noise would be called N^3. A series that no model fits
so is explained by none, and fails like a wrong model.
A per-element term (a printf of each line, a malloc of each node) only lifts
p by a constant, so it neither hides a leading term nor fakes one.
"""
import math

TOLERANCE = 0.01
MARGIN = 0.002

# The models, simplest first: name, g(n) (None: p is flat), and a n g(n)
# written out without a.
MODELS = [
    ("N", None, ""),
    ("N log N", math.log2, "n log2 n"),
    ("N log^2 N", lambda n: math.log2(n) ** 2, "n log2^2 n"),
    ("N^1.5", math.sqrt, "n^1.5"),
    ("N^2", lambda n: n, "n^2"),
    ("N^3", lambda n: n * n, "n^3"),
]
NAMES = [name for name, _, _ in MODELS]


def upper(counts):
    """(n, p(n)) for the upper half of the sizes, ascending in n."""
    points = sorted((int(n), c / int(n)) for n, c in counts.items())
    return points[len(points) // 2:]


def line(xs, ys):
    """Least squares y = a x + b: (a, b)."""
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    a = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    return a, my - a * mx


def fit(counts, model):
    """(a, b, residual) of c(n) = a n g(n) + b n over the upper sizes: the
    root mean square of p's deviation from the fit, over the mean of p."""
    points = upper(counts)
    ps = [p for _, p in points]
    g = dict((name, g) for name, g, _ in MODELS)[model]
    if g is None:
        a, b = 0.0, sum(ps) / len(ps)
    else:
        a, b = line([g(n) for n, _ in points], ps)
    fitted = [a * (g(n) if g else 0) + b for n, _ in points]
    rms = math.sqrt(sum((p - f) ** 2 for p, f in zip(ps, fitted)) / len(ps))
    return a, b, rms / (sum(ps) / len(ps))


def negative(counts, model):
    """Whether a term of the model's fit is below zero, beyond rounding."""
    a, b, _ = fit(counts, model)
    points = upper(counts)
    mean = sum(p for _, p in points) / len(points)
    g = dict((name, g) for name, g, _ in MODELS)[model]
    leading = a * g(points[-1][0]) if g else 0.0
    return min(leading, b) < -1e-4 * mean


def model_of(counts):
    """The model that explains the counts, or None when none does."""
    sound = [(fit(counts, name)[2], name) for name in NAMES if not negative(counts, name)]
    if not sound:
        return None
    best = min(residual for residual, _ in sound)
    if best > TOLERANCE:
        return None
    return next(name for residual, name in sound if residual <= best + MARGIN)


def formula(counts, model):
    """The fitted c(n), written out, a negative term marked."""
    a, b, _ = fit(counts, model)
    term = dict((name, text) for name, _, text in MODELS)[model]
    text = f"{b:.4g} n" if not term else f"{a:.4g} {term} + {b:.4g} n".replace("+ -", "- ")
    return text + ("  (negative term)" if negative(counts, model) else "")


def loglog_slope(counts):
    """The slope of log c against log n over the upper sizes."""
    points = upper(counts)
    return line([math.log2(n) for n, _ in points], [math.log2(n * p) for n, p in points])[0]
