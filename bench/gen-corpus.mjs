#!/usr/bin/env node
// Deterministic benchmark corpus: the same arguments always give the same bytes.
//
//   node bench/gen-corpus.mjs --out DIR [--namespaces 10] [--ids 1000] [--languages 20]
//        [--format yaml|json] [--seed 1] [--plural 0.2] [--vars 0.2] [--embed 0.05]
//        [--escape 0.05] [--po] [--ts]
//
// Writes DIR/translations/<lang>.<format> (en-US is the default language, de-AT falls back
// to de, fr-CA to fr, and the last language is only partly translated), DIR/settings-zavrin.json,
// and with --po / --ts the same messages as gettext catalogs (DIR/po/<lang>.po) and Qt
// TS files (DIR/ts/<lang>.ts) for the comparison runs.
import fs from "node:fs";
import path from "node:path";

const args = { namespaces: 10, ids: 1000, languages: 20, format: "yaml", seed: 1,
  plural: 0.2, vars: 0.2, embed: 0.05, escape: 0.05, po: false, ts: false, out: "" };
for (let i = 2; i < process.argv.length; i++) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in args)) { console.error(`unknown argument ${process.argv[i]}`); process.exit(2); }
  if (typeof args[key] === "boolean") args[key] = true;
  else args[key] = typeof args[key] === "number" ? Number(process.argv[++i]) : process.argv[++i];
}
if (!args.out) { console.error("--out DIR is required"); process.exit(2); }

// mulberry32: small, fast and the same everywhere.
let state = args.seed >>> 0;
function rand() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(rand() * list.length)];

const scripts = {
  latin: "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore et dolore magna aliqua über straße déjà vu".split(" "),
  cyrillic: "привет мир дом окно книга время человек работа жизнь слово место".split(" "),
  greek: "καλημέρα κόσμε σπίτι βιβλίο χρόνος άνθρωπος δουλειά ζωή λέξη".split(" "),
  arabic: "مرحبا عالم بيت كتاب وقت إنسان عمل حياة كلمة مكان".split(" "),
  cjk: ["你好", "世界", "房子", "書籍", "時間", "人間", "仕事", "生活", "言葉", "場所", "안녕", "세계"],
};
const allLanguages = [
  ["en-US", "latin"], ["de", "latin"], ["fr", "latin"], ["ru", "cyrillic"], ["el", "greek"],
  ["ar", "arabic"], ["ja", "cjk"], ["zh", "cjk"], ["es", "latin"], ["it", "latin"],
  ["pt", "latin"], ["nl", "latin"], ["pl", "latin"], ["uk", "cyrillic"], ["ko", "cjk"],
  ["tr", "latin"], ["sv", "latin"], ["cs", "latin"], ["de-AT", "latin"], ["fr-CA", "latin"],
];
const fallbacks = { "de-AT": "de", "fr-CA": "fr" };
const languages = allLanguages.slice(0, Math.max(1, Math.min(args.languages, allLanguages.length)));
while (languages.length < args.languages) {
  // Beyond the named list: three-letter codes that are real languages.
  const extra = ["fil", "haw", "yue", "ast", "gsw", "nds", "sco", "tlh", "mni", "bho"];
  languages.push([extra[languages.length - allLanguages.length], "latin"]);
}

function words(script, min, max) {
  const n = min + Math.floor(rand() * (max - min + 1));
  const out = [];
  for (let i = 0; i < n; i++) out.push(pick(scripts[script]));
  return out.join(script === "cjk" ? "" : " ");
}

// The shape of every entry is drawn once, so every language has the same structure.
const entries = [];
for (let n = 0; n < args.namespaces; n++) {
  const ns = `Namespace${n}`;
  for (let i = 0; i < args.ids; i++) {
    const r = rand();
    let kind = "text";
    if (r < args.plural) kind = "plural";
    else if (r < args.plural + args.vars) kind = "vars";
    else if (r < args.plural + args.vars + args.embed && i > 0) kind = "embed";
    else if (r < args.plural + args.vars + args.embed + args.escape) kind = "escape";
    entries.push({ ns, id: `Message${i}`, kind, target: i > 0 ? `Message${Math.floor(rand() * i)}` : "" });
  }
}
// Embedded targets must embed nothing themselves, so no chain or loop arises.
const kindOf = new Map(entries.map((e) => [`${e.ns}.${e.id}`, e.kind]));
for (const e of entries) if (e.kind === "embed" && kindOf.get(`${e.ns}.${e.target}`) === "embed") e.kind = "text";

function value(e, script) {
  switch (e.kind) {
    case "plural":
      return { plural: [["=0", words(script, 2, 5)], ["=1", `${words(script, 2, 5)} {{.PluralCount}}`],
        ["^", `{{.PluralCount}} ${words(script, 3, 8)}`]] };
    case "vars":
      return { decls: [["Name", "String"], ["Count", "Integer"], ["When", "DateTime"]],
        text: `${words(script, 2, 6)} {{.Name}}, {{.Count|05}} ${words(script, 1, 4)} {{.When!%Y-%m-%d}}` };
    case "embed":
      return { text: `${words(script, 2, 6)} {{*${e.target}}}` };
    case "escape":
      return { text: `${words(script, 2, 6)}\\n\\t${words(script, 1, 3)} \\u00e9` };
    default:
      return { text: words(script, 3, 12) };
  }
}

// Both writers keep backslashes as they are in the text, so the compiler's escapes run.
const yq = (s) => `"${s.replace(/\\/g, "\\\\").replace(/"/g, '\\"')}"`;
function writeYaml(lang, script, list, fallback) {
  const out = ["Settings:", `  LanguageIdentifier: ${lang}`, `  LanguageName: ${yq(lang + " name")}`,
    `  MissingPluralRule: ${yq("missing")}`];
  if (fallback) out.push(`  FallbackLanguage: ${fallback}`);
  let ns = "";
  for (const [e, v] of list) {
    if (e.ns !== ns) { ns = e.ns; out.push(`${ns}:`); }
    if (v.plural) {
      out.push(`  ${e.id}:`);
      for (const [k, t] of v.plural) out.push(`    ${yq(k)}: ${yq(t)}`);
    } else if (v.decls) {
      out.push(`  ${e.id}:`);
      for (const [k, t] of v.decls) out.push(`    ${k}: ${t}`);
      out.push(`    "^": ${yq(v.text)}`);
    } else out.push(`  ${e.id}: ${yq(v.text)}`);
  }
  return out.join("\n") + "\n";
}
const jq = (s) => JSON.stringify(s);
function writeJson(lang, script, list, fallback) {
  const out = ["{", `  "Settings": {`, `    "LanguageIdentifier": ${jq(lang)},`,
    `    "LanguageName": ${jq(lang + " name")},`, `    "MissingPluralRule": "missing"${fallback ? "," : ""}`];
  if (fallback) out.push(`    "FallbackLanguage": ${jq(fallback)}`);
  out.push("  }");
  let ns = "";
  let first = true;
  for (const [e, v] of list) {
    if (e.ns !== ns) {
      if (ns) out.push("  }");
      out[out.length - 1] += ",";
      ns = e.ns; out.push(`  ${jq(ns)}: {`); first = true;
    }
    if (!first) out[out.length - 1] += ",";
    first = false;
    if (v.plural) {
      out.push(`    ${jq(e.id)}: {${v.plural.map(([k, t]) => `${jq(k)}: ${jq(t)}`).join(", ")}}`);
    } else if (v.decls) {
      out.push(`    ${jq(e.id)}: {${v.decls.map(([k, t]) => `${jq(k)}: ${jq(t)}`).join(", ")}, "^": ${jq(v.text)}}`);
    } else out.push(`    ${jq(e.id)}: ${jq(v.text)}`);
  }
  if (ns) out.push("  }");
  out.push("}");
  return out.join("\n") + "\n";
}

// gettext and Qt renderings of the same messages: variables become %s / %d / %s.
const cText = (t) => t.replace(/\{\{\.Name\}\}/g, "%s").replace(/\{\{\.Count\|05\}\}/g, "%05d")
  .replace(/\{\{\.When![^}]*\}\}/g, "%s").replace(/\{\{\.PluralCount\}\}/g, "%d")
  .replace(/\{\{\*[^}]*\}\}/g, "").replace(/\\u00e9/g, "é");
const poq = (s) => `"${s.replace(/\\(?![nt])/g, "\\\\").replace(/"/g, '\\"')}"`;
function writePo(lang, list, defaults) {
  const out = ['msgid ""', 'msgstr ""', '"Project-Id-Version: corpus\\n"',
    '"PO-Revision-Date: 2026-01-01 00:00+0000\\n"', '"Last-Translator: corpus\\n"',
    '"Language-Team: corpus\\n"', '"MIME-Version: 1.0\\n"',
    '"Content-Transfer-Encoding: 8bit\\n"', '"Content-Type: text/plain; charset=UTF-8\\n"',
    '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"', `"Language: ${lang}\\n"`, ""];
  for (const [e, v] of list) {
    const d = defaults.get(`${e.ns}.${e.id}`);
    if (v.plural || v.decls) out.push("#, c-format");
    out.push(`msgctxt ${poq(e.ns + "." + e.id)}`);
    if (v.plural) {
      out.push(`msgid ${poq(cText(d.plural[1][1]))}`, `msgid_plural ${poq(cText(d.plural[2][1]))}`,
        `msgstr[0] ${poq(cText(v.plural[1][1]))}`, `msgstr[1] ${poq(cText(v.plural[2][1]))}`, "");
    } else {
      out.push(`msgid ${poq(cText(d.text))}`, `msgstr ${poq(cText(v.text))}`, "");
    }
  }
  return out.join("\n");
}
const xml = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
function writeTs(lang, list, defaults) {
  const out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
    `<TS version="2.1" language="${lang.replace("-", "_")}">`, "<context>", "<name>app</name>"];
  for (const [e, v] of list) {
    const d = defaults.get(`${e.ns}.${e.id}`);
    if (v.plural) {
      out.push(`<message id="${e.ns}.${e.id}" numerus="yes"><source>${xml(cText(d.plural[2][1]))}</source>` +
        `<translation><numerusform>${xml(cText(v.plural[1][1]))}</numerusform>` +
        `<numerusform>${xml(cText(v.plural[2][1]))}</numerusform></translation></message>`);
    } else {
      out.push(`<message id="${e.ns}.${e.id}"><source>${xml(cText(d.text))}</source>` +
        `<translation>${xml(cText(v.text))}</translation></message>`);
    }
  }
  out.push("</context>", "</TS>");
  return out.join("\n") + "\n";
}

const dir = path.resolve(args.out);
fs.mkdirSync(path.join(dir, "translations"), { recursive: true });
for (const sub of ["compiled", "const"]) fs.mkdirSync(path.join(dir, sub), { recursive: true });
if (args.po) fs.mkdirSync(path.join(dir, "po"), { recursive: true });
if (args.ts) fs.mkdirSync(path.join(dir, "ts"), { recursive: true });
let defaults = null;
languages.forEach(([lang, script], index) => {
  const partial = index > 0 && index === languages.length - 1 && languages.length > 2;
  const list = [];
  for (const e of entries) {
    const v = value(e, script);
    if (partial && rand() < 0.3) continue;
    list.push([e, v]);
  }
  if (index === 0) defaults = new Map(list.map(([e, v]) => [`${e.ns}.${e.id}`, v]));
  const fallback = fallbacks[lang] && languages.some(([l]) => l === fallbacks[lang]) ? fallbacks[lang] : "";
  const text = args.format === "json" ? writeJson(lang, script, list, fallback)
    : writeYaml(lang, script, list, fallback);
  fs.writeFileSync(path.join(dir, "translations", `${lang}.${args.format}`), text);
  if (args.po) fs.writeFileSync(path.join(dir, "po", `${lang}.po`), writePo(lang, list, defaults));
  if (args.ts) fs.writeFileSync(path.join(dir, "ts", `${lang}.ts`), writeTs(lang, list, defaults));
});
fs.writeFileSync(path.join(dir, "settings-zavrin.json"), JSON.stringify({
  DefaultLanguage: "en-US", InputPath: "translations", GoOutputPath: "const",
  CompiledOutputPath: "compiled" }, null, 2) + "\n");
