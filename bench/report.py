"""Runs the benchmark programs in a folder, and prints each figure beside its target."""

import functools
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path


class Program:
    """One benchmark program, and the figures that can be had from it."""

    def __init__(self, path):
        self.path = path

    def _run(self, *options, under=()):
        command = [*under, self.path, "--benchmark_format=json", *options]
        runs = json.loads(subprocess.run(command, check=True, capture_output=True).stdout)["benchmarks"]
        for run in runs:
            if run.get("error_occurred"):
                sys.exit(f"{run['name']}: {run['error_message']}")
        return runs

    @functools.cache
    def _once(self, name):
        with tempfile.NamedTemporaryFile("r") as profile:
            callgrind = ["valgrind", "--tool=callgrind", "--collect-atstart=no", f"--callgrind-out-file={profile.name}"]
            [run] = self._run(f"--benchmark_filter=^{name}$", "--benchmark_min_time=0", under=callgrind)
            return run, int(re.search(r"^totals: (\d+)", profile.read(), re.MULTILINE)[1])

    @functools.cache
    def _timed(self, *names):
        return self._run(f"--benchmark_filter=^({'|'.join(names)})$", "--benchmark_repetitions=9",
                         "--benchmark_min_time=0.1", "--benchmark_enable_random_interleaving=true")

    def instructions(self, name):
        """Instructions for each item, as callgrind counts them."""
        run, total = self._once(name)
        return total / run["items"]

    def counter(self, name, counter):
        """A counter that the benchmark sets, such as "allocations", from a run of that benchmark alone."""
        [run] = self._run(f"--benchmark_filter=^{name}$", "--benchmark_min_time=0")
        return run[counter]

    def nanoseconds(self, *names):
        """For each benchmark, the best time for an item. They run interleaved, so that noise falls on all alike."""
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
        return [min(run["real_time"] * scale[run["time_unit"]] / run["items"]
                    for run in self._timed(*names) if run["name"] == name) for name in names]

    def time_ratio(self, name, baseline):
        time, baseline_time = self.nanoseconds(name, baseline)
        return time / baseline_time


# A function for each program, which yields rows of: what is measured, the figure, the most that it should be.


def images(program):
    for kind, target in ("Png", 1.3), ("Jpeg", 2):
        for pool in "Managed", "Default":
            name, what = f"Texture/{kind}{pool}", f"2048x2048 {kind.upper()} with mip levels, {pool.lower()} pool"
            yield f"{what}: time / bare decode", program.time_ratio(name, f"Bare{kind}"), target
            yield f"{what}: peak / texture", program.counter(name, "peak"), 2.5
    yield "PNG with a colour key, default pool: peak / texture", program.counter("Texture/PngKeyed", "peak"), 2.5
    yield "Same-format surface copy: time / memcpy", program.time_ratio("Copy/SameSize", "Memcpy"), 1.2
    for shape in "Large", "Shrink", "Enlarge", "TallToWide", "WideToTall":
        ratio = program.instructions(f"Copy/{shape}") / program.instructions("Copy/Small")
        yield f"Scaling, {shape}: instructions a pixel / those at 256x256", ratio, 2


def raster(program):
    yield "Fixed-function quad, instructions a pixel", program.instructions("FixedFunctionQuad"), 200
    yield "ps_2_0 quad, instructions a pixel", program.instructions("PixelShaderQuad"), 300
    yield "Mesh of ten-pixel triangles, instructions a triangle", program.instructions("Mesh"), 4000
    yield "Mesh, allocations a draw", program.counter("Mesh", "allocations"), 0
    under_wine = subprocess.run(["scripts/wine", "build/windows-x64/bench_raster.exe"], check=True,
                                stdout=subprocess.PIPE, env={**os.environ, "LP_NUM_THREADS": "0"})
    [time] = program.nanoseconds("FixedFunctionQuad")
    yield "Fixed-function quad, ns a pixel, against the Windows build under Wine", time, float(under_wine.stdout)


def compiler(program):
    yield "Instructions to compile a two-matrix vertex shader", program.instructions("TwoMatrices"), 500_000
    yield ("Time for a byte of source, at 100 times the size",
           program.time_ratio("SourceOfParts/2000", "SourceOfParts/20"), 1.5)


def added_to_calls(program):
    targets = dict.fromkeys(["EndScene", "SetRenderState", "SetTexture", "SetStreamSource", "SetShaderConstantF",
                             "DrawPrimitive", "DrawIndexedPrimitive", "Lock"], 8)
    targets |= dict.fromkeys(["SetScissorRect", "Clear", "Present", "LockRect"], 25)
    for name, target in targets.items():
        added = program.instructions(f"Wrapped/{name}") - program.instructions(f"Straight/{name}")
        yield f"{name}: instructions more than the call made straight", round(added), target
    yield "Allocations in all of these", sum(program.counter(f"Wrapped/{name}", "allocations") for name in targets), 0


def calls(program):
    yield from added_to_calls(program)
    yield "Capturing a float4x4: instructions", program.instructions("CaptureMatrix"), 200
    yield "Capturing a float4x4: allocations", program.counter("CaptureMatrix", "allocations"), 0


def calls_inlined(program):
    yield from added_to_calls(program)


PROGRAMS = [calls, calls_inlined, compiler, raster, images]


def main(folder, pattern=""):
    for figures in PROGRAMS:
        if pattern in figures.__name__:
            print(figures.__name__)
            for what, figure, target in figures(Program(Path(folder) / f"bench_{figures.__name__}")):
                verdict = "" if round(figure, 2) <= target else "  MISSED"
                print(f"  {what:<72}{figure:>12,.2f}  at most {round(target, 2):,}{verdict}", flush=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
