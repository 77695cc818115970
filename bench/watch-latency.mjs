#!/usr/bin/env node
// Watch-mode latency: starts `zavrin -w` in a corpus directory, waits for the first
// directory run, then saves one non-default language file REPS times and measures how long
// until its compiled file is replaced (the debounce of 100 ms included).
//
//   node bench/watch-latency.mjs ZAVRIN_BINARY CORPUS_DIR [LANGUAGE=fr] [REPS=5]
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const [binary, dir, lang = "fr", reps = "5"] = process.argv.slice(2);
if (!binary || !dir) { console.error("usage: watch-latency.mjs ZAVRIN_BINARY CORPUS_DIR [LANG] [REPS]"); process.exit(2); }
const source = ["yaml", "json"].map((e) => path.join(dir, "translations", `${lang}.${e}`)).find(fs.existsSync);
const compiledDir = path.join(dir, "compiled");
const child = spawn(binary, ["-w"], { cwd: dir, stdio: ["ignore", "pipe", "inherit"] });
let output = "";
const ready = new Promise((resolve) => child.stdout.on("data", (chunk) => {
  output += chunk;
  if (output.includes("Finished processing input directory")) resolve();
}));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


await ready;
// The file the first run wrote: of fr.gtr and fr.gtr.gz (a run with the other setting may
// have left one), the newer.
const target = fs.readdirSync(compiledDir).map((f) => path.join(compiledDir, f))
  .filter((f) => path.basename(f).startsWith(`${lang}.gtr`))
  .sort((a, b) => Number(fs.statSync(b, { bigint: true }).mtimeNs - fs.statSync(a, { bigint: true }).mtimeNs))[0];
const latencies = [];
for (let i = 0; i < Number(reps); i++) {
  await sleep(300);
  const before = fs.statSync(target, { bigint: true }).mtimeNs;
  const start = process.hrtime.bigint();
  fs.appendFileSync(source, source.endsWith(".yaml") ? `# edit ${i}\n` : " ");
  for (;;) {
    if (fs.statSync(target, { bigint: true }).mtimeNs !== before) break;
    if (process.hrtime.bigint() - start > 10_000_000_000n) { console.error("no update within 10 s"); process.exit(1); }
    await sleep(1);
  }
  latencies.push(Number(process.hrtime.bigint() - start) / 1e6);
}
child.kill("SIGINT");
latencies.sort((a, b) => a - b);
console.log(`watch latency ms: ${latencies.map((l) => l.toFixed(1)).join(" ")}; median ${latencies[latencies.length >> 1].toFixed(1)} (target <= 130: the 100 ms debounce + 30 ms)`);
