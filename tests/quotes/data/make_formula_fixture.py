#!/usr/bin/env python3
"""Writes the bars and the expected indicator values of the formula table test.

The values are worked out here from the written definitions of the seventeen
indicators, independently of the program's code: every window is summed
afresh, nothing is carried from bar to bar except where a definition says so
(EMA, ASI, the carried ratio of CR and VR). Run it once and commit its output:

    python3 tests/quotes/data/make_formula_fixture.py

Where a definition divides by zero, the program's conventions apply:
PDI/MDI 0 when the true-range sum is 0; DX 0 when PDI + MDI is 0; W&R 0 when
the window has no range; CR/VR 100 when neither side has anything, the
previous bar's value when only the falling side is empty; KDJ's RSV 50 when
the window has no range; RSI1 50 when the window has no move; CCI 0 when the
mean deviation is 0 (within rounding); ROC 0 when the base close is 0; ASI's
swing 0 when its R is 0.
"""
import csv
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def make_bars():
    """Named bar sets: (open, high, low, close, volume, open interest)."""
    rnd = random.Random(20261214)
    bars = []
    price, oi = 3500.0, 20000

    def add(o, h, l, c, v):
        nonlocal oi
        oi += rnd.randint(-40, 40)
        bars.append((o, h, l, c, v, oi))

    # Ordinary bars: a random walk in whole price steps.
    for _ in range(40):
        o = price
        c = o + rnd.randint(-12, 12)
        h = max(o, c) + rnd.randint(0, 6)
        l = min(o, c) - rnd.randint(0, 6)
        add(o, h, l, c, rnd.randint(100, 5000))
        price = c
    # Quiet minutes: 30 bars without range and without trades.
    for _ in range(30):
        add(price, price, price, price, 0)
    # A gap: the next bar opens 60 above the close, then ordinary bars.
    price += 60
    for _ in range(20):
        o = price
        c = o + rnd.randint(-12, 12)
        h = max(o, c) + rnd.randint(0, 6)
        l = min(o, c) - rnd.randint(0, 6)
        add(o, h, l, c, rnd.randint(100, 5000))
        price = c
    # Locked at the up limit: the first bar jumps there, 20 bars stay, few trades.
    limit = float(round(price * 1.05))
    for _ in range(20):
        add(limit, limit, limit, limit, rnd.randint(1, 30))
    price = limit
    # A steady rise: every low above the previous bar's middle, every close up.
    for _ in range(35):
        o = price
        c = o + 10
        add(o, c + 2, o - 1, c, rnd.randint(100, 900))
        price = c
    return {"series": bars, "single": bars[:1]}


# ---- definitions ------------------------------------------------------------

def window(i, n):
    return range(max(i - n + 1, 0), i + 1)


def SUM(x, n, i):
    return sum(x[j] for j in window(i, n))


def MA(x, n, i):
    return SUM(x, n, i) / min(n, i + 1)


def EMA(x, n):
    e = []
    for i, v in enumerate(x):
        e.append(v if i == 0 else e[-1] + 2.0 / (n + 1) * (v - e[-1]))
    return e


def WMA(x, n, i):
    return sum((n - i + j) * x[j] for j in window(i, n)) / float(n * (n + 1) // 2)


def REF(x, k, i):
    return x[max(i - k, 0)]


def series(bars):
    O = [b[0] for b in bars]
    H = [b[1] for b in bars]
    L = [b[2] for b in bars]
    C = [b[3] for b in bars]
    V = [float(b[4]) for b in bars]
    OI = [float(b[5]) for b in bars]
    prev = lambda x, i: x[i - 1] if i > 0 else x[0]
    return O, H, L, C, V, OI, prev


def compute(bars):
    O, H, L, C, V, OI, prev = series(bars)
    n = len(bars)
    out = []  # (formula, line index, line name, values)
    rng = range(n)

    for k, p in enumerate([5, 10, 20, 30, 60, 90]):
        out.append(("MA", k, "MA%d" % p, [MA(C, p, i) for i in rng]))
    for k, p in enumerate([5, 10, 20, 30, 60, 90]):
        out.append(("EMA", k, "EMA%d" % p, EMA(C, p)))

    out.append(("VOL", 0, "volume", V))
    out.append(("VOL", 1, "interest", OI))

    diff = [a - b for a, b in zip(EMA(C, 12), EMA(C, 26))]
    dea = EMA(diff, 9)
    out.append(("MACD", 0, "DIFF", diff))
    out.append(("MACD", 1, "DEA", dea))
    out.append(("MACD", 2, "MACD", [(d - e) * 2 for d, e in zip(diff, dea)]))

    tr = [max(H[i] - L[i], abs(H[i] - prev(C, i)), abs(L[i] - prev(C, i))) for i in rng]
    pdm, mdm = [], []
    for i in rng:
        up, down = H[i] - prev(H, i), prev(L, i) - L[i]
        pdm.append(up if up > 0 and up > down else 0.0)
        mdm.append(down if down > 0 and down > up else 0.0)
    pdi, mdi, dx = [], [], []
    for i in rng:
        s = SUM(tr, 14, i)
        pdi.append(SUM(pdm, 14, i) * 100 / s if s != 0 else 0.0)
        mdi.append(SUM(mdm, 14, i) * 100 / s if s != 0 else 0.0)
        dx.append(abs(mdi[i] - pdi[i]) / (mdi[i] + pdi[i]) * 100 if mdi[i] + pdi[i] != 0 else 0.0)
    adx = [MA(dx, 6, i) for i in rng]
    out.append(("DMI", 0, "PDI", pdi))
    out.append(("DMI", 1, "MDI", mdi))
    out.append(("DMI", 2, "ADX", adx))
    out.append(("DMI", 3, "ADXR", [(adx[i] + REF(adx, 6, i)) * 0.5 for i in rng]))

    ddd = [MA(C, 10, i) - MA(C, 50, i) for i in rng]
    out.append(("DMA", 0, "DDD", ddd))
    out.append(("DMA", 1, "AMA", [MA(ddd, 10, i) for i in rng]))

    wr = []
    for i in rng:
        h = max(H[j] for j in window(i, 14))
        l = min(L[j] for j in window(i, 14))
        wr.append(0.0 if h == l else (h - C[i]) * -100 / (h - l))
    out.append(("WR", 0, "W&R", wr))

    def balance(up, down, nn):
        ratio = []
        for i in rng:
            u, d = SUM(up, nn, i), SUM(down, nn, i)
            if d != 0:
                ratio.append(u / d * 100)
            elif u == 0 or i == 0:
                ratio.append(100.0)
            else:
                ratio.append(ratio[-1])
        return ratio

    mid = [(H[i] + L[i] + C[i]) / 3 for i in rng]
    cr_up = [max(0.0, H[i] - prev(mid, i)) for i in rng]
    cr_down = [max(0.0, prev(mid, i) - L[i]) for i in rng]
    cr = balance(cr_up, cr_down, 26)
    out.append(("CR", 0, "CR", cr))
    for k, p in enumerate([5, 10, 20], start=1):
        m = [MA(cr, p, i) for i in rng]
        out.append(("CR", k, "MA%d" % k, [m[max(int(i - p / 2.5 - 1), 0)] for i in rng]))

    vr_up = [V[i] if C[i] > prev(C, i) else 0.0 for i in rng]
    vr_down = [V[i] if prev(C, i) >= C[i] else 0.0 for i in rng]
    out.append(("VR", 0, "VR", balance(vr_up, vr_down, 26)))

    asi, total = [], 0.0
    for i in rng:
        c1, o1, l1 = prev(C, i), prev(O, i), prev(L, i)
        a, b, cc, d = abs(H[i] - c1), abs(L[i] - c1), abs(H[i] - l1), abs(c1 - o1)
        if a > b and a > cc:
            r = a + b / 2 + d / 4
        elif b > cc and b > a:
            r = b + a / 2 + d / 4
        else:
            r = cc + d / 4
        x = (C[i] - c1) + (C[i] - O[i]) / 2 + (c1 - o1)
        si = 0.0 if r == 0 else x * 16 / r * max(a, b)
        total = si if i == 0 else total + si
        asi.append(total)
    out.append(("ASI", 0, "ASI", asi))

    rsv = []
    for i in rng:
        h = max(H[j] for j in window(i, 9))
        l = min(L[j] for j in window(i, 9))
        rsv.append((C[i] - l) / (h - l) * 100 if h != l else 50.0)
    kk = [WMA(rsv, 3, i) for i in rng]
    dd = [WMA(kk, 3, i) for i in rng]
    out.append(("KDJ", 0, "K", kk))
    out.append(("KDJ", 1, "D", dd))
    out.append(("KDJ", 2, "J", [3 * a - 2 * b for a, b in zip(kk, dd)]))

    up = [max(C[i] - prev(C, i), 0.0) for i in rng]
    move = [abs(C[i] - prev(C, i)) for i in rng]
    rsi = []
    for i in rng:
        m = WMA(move, 6, i)
        rsi.append(WMA(up, 6, i) * 100 / m if m != 0 else 50.0)
    out.append(("RSI", 0, "RSI1", rsi))

    tp = [(H[i] + L[i] + C[i]) / 3 for i in rng]
    cci = []
    for i in rng:
        avg = MA(tp, 14, i)
        md = sum(abs(tp[max(j, 0)] - avg) for j in range(i, i - 14, -1))
        cci.append(0.0 if md <= 1e-9 * abs(avg) else (tp[i] - avg) / (md / 14 * 0.015))
    out.append(("CCI", 0, "CCI", cci))

    roc = []
    for i in rng:
        base = REF(C, 12, i)
        roc.append((C[i] - base) * 100 / base if base != 0 else 0.0)
    out.append(("ROC", 0, "ROC", roc))
    out.append(("ROC", 1, "ROCMA", [MA(roc, 6, i) for i in rng]))

    mtm = [C[i] - REF(C, 6, i) for i in rng]
    out.append(("MTM", 0, "MTM", mtm))
    out.append(("MTM", 1, "MTMMA", [MA(mtm, 6, i) for i in rng]))

    psy = []
    for i in rng:
        count = sum(1 for j in range(i, max(i - 12 + 1, 0) - 1, -1) if j > 0 and C[j] > C[j - 1])
        psy.append(count / 12.0 * 100)
    out.append(("PSY", 0, "PSY", psy))

    atr_tr = [max(H[i] - L[i], abs(prev(C, i) - H[i]), abs(prev(C, i) - L[i])) for i in rng]
    out.append(("ATR", 0, "TR", atr_tr))
    out.append(("ATR", 1, "ATR", [MA(atr_tr, 14, i) for i in rng]))
    return out


def main():
    sets = make_bars()
    with open(os.path.join(HERE, "formula_bars.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["set", "open", "high", "low", "close", "volume", "interest"])
        for name, bars in sets.items():
            for b in bars:
                w.writerow([name, repr(b[0]), repr(b[1]), repr(b[2]), repr(b[3]), b[4], b[5]])
    with open(os.path.join(HERE, "formula_expected.csv"), "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["set", "formula", "line", "name", "values..."])
        for name, bars in sets.items():
            for formula, index, line, values in compute(bars):
                w.writerow([name, formula, index, line] + [repr(float(v)) for v in values])


if __name__ == "__main__":
    main()
