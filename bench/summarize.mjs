#!/usr/bin/env node
// Medians of the whole-process benchmark results (lines "case wall user sys maxrss_kb")
// and the ratios the targets are set on.
import fs from "node:fs";

const [file, note = "", size = ""] = process.argv.slice(2);
// Each target is set for one corpus; on another size its ratio is shown for information.
const other = (corpus) => size !== "" && size !== corpus;
const runs = new Map();
for (const line of fs.readFileSync(file, "utf8").trim().split("\n")) {
  const [name, wall, user, sys, rss] = line.split(" ");
  if (!runs.has(name)) runs.set(name, []);
  runs.get(name).push({ wall: +wall, cpu: +user + +sys, rss: +rss / 1024 });
}
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
const med = new Map();
console.log(`# medians ${note}`.trim());
console.log("case                     runs   wall s    cpu s   rss MB");
for (const [name, list] of runs) {
  const m = { wall: median(list.map((r) => r.wall)), cpu: median(list.map((r) => r.cpu)),
    rss: median(list.map((r) => r.rss)) };
  med.set(name, m);
  if (name === "input_bytes") continue;
  console.log(`${name.padEnd(24)} ${String(list.length).padStart(4)} ${m.wall.toFixed(3).padStart(8)} ` +
    `${m.cpu.toFixed(3).padStart(8)} ${m.rss.toFixed(1).padStart(8)}`);
}
const ratio = (label, a, b, target, corpus) => {
  if (a === undefined || b === undefined || b === 0) return;
  const r = a / b;
  const verdict = other(corpus) ? `set for ${corpus}` : r <= target ? "ok" : "MISSED";
  console.log(`${label.padEnd(52)} ${r.toFixed(3).padStart(7)}  (target <= ${+target.toFixed(3)}) ${verdict}`);
};
const g = (n, k) => med.get(n)?.[k];
console.log("\n# ratios");
ratio("cold plain wall / msgfmt -c parallel wall", g("cold_plain", "wall"), g("msgfmt_parallel", "wall"), 1 / 4, "medium");
ratio("cold gzip wall / msgfmt -c parallel wall", g("cold_gzip", "wall"), g("msgfmt_parallel", "wall"), 1 / 3, "medium");
ratio("cold plain cpu / libyaml floor cpu (1 thread)", g("cold_plain", "cpu"), g("floor_1thread", "cpu"), 2, "large");
// The floor moves from run to run as much as zavrin does: the same ratio taken per round
// (each round runs both back to back), then its median, is the steadier figure.
const cold = runs.get("cold_plain"), floors = runs.get("floor_1thread");
if (cold && floors && cold.length === floors.length && cold.length > 1) {
  const perRound = median(cold.map((c, i) => c.cpu / floors[i].cpu));
  const verdict = other("large") ? "set for large" : perRound <= 2 ? "ok" : "MISSED";
  console.log(`${"  the same, median of the per-round ratios".padEnd(52)} ${perRound.toFixed(3).padStart(7)}  (target <= 2) ${verdict}`);
}
ratio("up-to-date rerun wall / cold gzip wall", g("uptodate_gzip", "wall"), g("cold_gzip", "wall"), 0.1, "large");
if (med.has("input_bytes")) {
  const inputMB = med.get("input_bytes").wall / 1048576;
  // Every zavrin case of this size, the largest peak of them.
  const zavrinCases = [...med.keys()].filter((n) => !n.includes("@") && !n.startsWith("msgfmt") &&
    !n.startsWith("lrelease") && !n.startsWith("floor") && n !== "input_bytes" && n !== "uptodate_rewrote_files");
  const worst = zavrinCases.reduce((a, n) => (g(n, "rss") > g(a, "rss") ? n : a), zavrinCases[0]);
  if (worst) ratio(`largest peak RSS (${worst}) / (3 x input + 20 MiB)`, g(worst, "rss"), 3 * inputMB + 20, 1, "large");
}
if (med.has("uptodate_rewrote_files")) console.log("up-to-date rerun rewrote files: MISSED");
if (med.has("scaling_large")) {
  const fixed = g("scaling_tiny", "wall");
  const large = (g("scaling_large", "wall") - fixed) / 1_000_000;
  const small = (g("scaling_small", "wall") - fixed) / 10_000;
  console.log(`per-entry cost large ${(large * 1e6).toFixed(3)} us, small ${(small * 1e6).toFixed(3)} us`);
  ratio("per-entry cost large / 100x smaller", large, small, 1.25, size);
}
const compared = [...med.keys()].filter((n) => med.has(`${n}@old`));
if (compared.length) {
  console.log("\n# new / old (--compare), medians; above 1 is slower");
  console.log("case                       wall      cpu      rss");
  for (const n of compared) {
    const a = med.get(n), b = med.get(`${n}@old`);
    const q = (k) => (b[k] ? (a[k] / b[k]).toFixed(3) : "-").padStart(8);
    console.log(`${n.padEnd(24)} ${q("wall")} ${q("cpu")} ${q("rss")}`);
  }
}
