// Copyright 2026 The jni_pelorn authors. Licensed under the Apache License, Version 2.0 (LICENSE).
//
// Writes the release's software bill of materials, a CycloneDX 1.6 JSON document, to standard output:
//   metadata.component   the API artifact (its Maven purl and the SHA-256 of its jar);
//   components           per platform, its natives jar (Maven purl with its classifier, SHA-256),
//                        holding the native library (SHA-256), holding the code of others that the
//                        build compiled or linked into it; and the engine, scope "excluded": the
//                        libraries load it at run time, no file of the release holds it;
//                        and, given --testkit, the test kit's artifact (scope "optional": for tests only);
//   dependencies         each natives jar and the test kit on the API, each library on the engine.
// The code of others is found, never listed by hand, in the two traces the build leaves:
//   - the link's: release/notices/linked-runtime.sh --paths (the archive members and objects the
//     linker took, and the file each came from), given as --trace;
//   - the compile's: the headers each object of the library was compiled from, as ninja's
//     dependency log of build/<preset> records them (the compiler's own -MD output).
// RULES below says which code of others a header folder or a linked file is (or that a header only
// declares what the library calls); a header or a linked member that no rule names stops the SBOM.
// Where the code came from gives its version and purl: a Debian package (dpkg -S on the file; purl
// pkg:deb/<ID>/<package>@<version>?arch=<arch>&distro=<ID>-<VERSION_ID>, as /etc/os-release names
// the system), or zig's tree (the code zig ships under lib/; purl
// pkg:github/ziglang/zig@<version>#<folder>, and LLVM's version as libc++'s __config declares it).
//
// The same inputs give the same bytes: no time stamp; the serial number is a name-based UUID (v5) of
// the document's own text; object keys and arrays in sorted order.
//
// usage: node sbom.cjs --version VERSION --api API_JAR --trace TRACE [--testkit TESTKIT_JAR]
//                      [--natives PLATFORM=JAR --library PLATFORM=FILE [--surrogate PLATFORM=FILE]...]...
//                      [--source-dir DIR]
//   PLATFORM     a platform of cmake/platforms.txt with a classifier (release/platforms.sh reads it)
//   --library    the library as shipped; the build folder of the platform's preset (DIR/build/<preset>,
//                DIR default: this tree) holds the same file and the traces of its build
//   --surrogate  a file of the platform's surrogate folder as shipped (its library, its host); the
//                trace names the build folder and output it came from (its "build" line)
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const crypto = require("node:crypto");
const { execFileSync } = require("node:child_process");

const GROUP = "com.morvex.open";
const ARTIFACT = "jni_pelorn-api";
const PROPERTY = "jni_pelorn"; // the namespace of this document's own properties

// The code of others, each part with its licence as its own notices give it (THIRD-PARTY-NOTICES
// quotes them) and where it comes from: "deb" (a Debian package holds the file) or a folder of zig's
// tree. Recognised by the header folder it is compiled from or the file name ("archive(member)" or
// "object") it is linked from; the first rule that matches wins.
const RULES = [
  { part: "nlohmann-json", header: /\/include\/nlohmann\//, licence: "MIT", from: "deb" },
  { part: "libc++", header: /\/lib\/libcxx\/include\//, link: /^libc\+\+\.a\(/,
    licence: "Apache-2.0 WITH LLVM-exception", from: "lib/libcxx", llvm: true },
  { part: "libc++abi", header: /\/lib\/libcxxabi\/include\//, link: /^libc\+\+abi\.a\(/,
    licence: "Apache-2.0 WITH LLVM-exception", from: "lib/libcxxabi", llvm: true },
  { part: "libunwind", link: /^libunwind\.a\(/, licence: "Apache-2.0 WITH LLVM-exception",
    from: "lib/libunwind", llvm: true },
  { part: "glibc-crt", link: /^crt[in]\.o$/, licence: "LGPL-2.1-or-later WITH GCC-exception-2.0-note",
    from: "lib/libc/glibc", description: "the GNU C Library's crti.o and crtn.o, built by zig from its sources" },
  { part: "libstdc++", header: /\/include\/c\+\+\//, link: /^libstdc\+\+\.a\(/,
    licence: "GPL-3.0-or-later WITH GCC-exception-3.1", from: "deb" },
  { part: "libgcc", link: /^(libgcc\.a\(|libgcc_eh\.a\(|crtbegin\.o$|crtend\.o$)/,
    licence: "GPL-3.0-or-later WITH GCC-exception-3.1", from: "deb" },
  // MinGW-w64's runtime, in three parts by the terms their files carry.
  { part: "mingw-w64-gdtoa", link: /^libmingwex\.a\(.*-(gdtoa|dmisc|gmisc|misc|mingw_pformatw?)\.o\)$/,
    licence: { name: "Lucent licence (gdtoa)" }, from: "deb",
    description: "MinGW-w64's number formatting (gdtoa and mingw_pformat)" },
  { part: "mingw-w64-crt-startup",
    link: /^(dllcrt2\.o|crt2u?\.o|libmingw32\.a\(.*|libmingwex\.a\(.*-(dllentry|dllmain|mingw_matherr)\.o\))$/,
    licence: { name: "Public domain" }, from: "deb",
    description: "MinGW-w64's start-up, TLS and pseudo-relocation support (mingw-w64-crt/crt)" },
  { part: "mingw-w64-winpthreads", link: /^libpthread\.a\(libwinpthread_la-/, licence: "MIT AND BSD-3-Clause",
    from: "deb", description: "MinGW-w64's POSIX threads for Windows (winpthreads)" },
  { part: "mingw-w64-crt", link: /^(libmingwex|libmsvcrt)\.a\(/, licence: "ZPL-2.1", from: "deb",
    description: "MinGW-w64's C library pieces" },
  // Headers that only declare what the library calls (the JNI, the C library, the system, the
  // compiler's intrinsics): no code of others comes from them.
  { header: /\/include\/jni(_md)?\.h$|\/include\/(linux|darwin|win32)\/jni_md\.h$/ },
  { header: /\/lib\/libc\/include\// }, // zig's C library headers (glibc, macOS)
  { header: /\/zig-linux-x64\/lib\/include\// }, // zig's copy of clang's headers
  { header: /^\/usr\/lib\/llvm-[0-9]+\/lib\/clang\/[^/]+\/include\// }, // clang's headers
  { header: /^\/usr\/share\/mingw-w64\/include\// }, // MinGW-w64's C library and Windows headers
  { header: /^\/usr\/lib\/gcc\/[^/]+\/[^/]+\/include(-fixed)?\/[^/]+\.h$/ }, // GCC's own headers
];

function fail(message) {
  process.stderr.write(`sbom: ${message}\n`);
  process.exit(1);
}

function run(command, args, options = {}) {
  return execFileSync(command, args, { encoding: "utf8", maxBuffer: 64 << 20, ...options });
}

function sha256(file) {
  return crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex");
}

// The arguments: single options once, PLATFORM=FILE options gathered by platform.
function parseArguments(argv) {
  const single = { "--version": null, "--api": null, "--trace": null, "--source-dir": null, "--testkit": null };
  const byPlatform = { "--natives": new Map(), "--library": new Map() };
  const surrogates = new Map(); // platform -> [file]
  for (let i = 0; i < argv.length; i += 2) {
    const [option, value] = [argv[i], argv[i + 1]];
    if (value === undefined) fail(`${option} needs a value`);
    if (option in single) single[option] = value;
    else if (option === "--surrogate") {
      const at = value.indexOf("=");
      if (at < 1) fail(`${option} ${value}: PLATFORM=FILE expected`);
      const id = value.slice(0, at);
      surrogates.set(id, [...(surrogates.get(id) || []), path.resolve(value.slice(at + 1))]);
    } else if (option in byPlatform) {
      const at = value.indexOf("=");
      if (at < 1) fail(`${option} ${value}: PLATFORM=FILE expected`);
      byPlatform[option].set(value.slice(0, at), path.resolve(value.slice(at + 1)));
    } else fail(`unknown option ${option}`);
  }
  for (const [option, value] of Object.entries(single)) {
    if (value === null && option !== "--source-dir" && option !== "--testkit") fail(`${option} is missing`);
  }
  const platforms = [...byPlatform["--library"].keys()].sort();
  const jars = [...byPlatform["--natives"].keys()].sort();
  if (platforms.length === 0 || platforms.join() !== jars.join()) {
    fail("give --natives and --library for the same platforms");
  }
  return {
    version: single["--version"],
    api: path.resolve(single["--api"]),
    testkit: single["--testkit"] && path.resolve(single["--testkit"]),
    trace: single["--trace"],
    source: path.resolve(single["--source-dir"] || path.join(__dirname, "..", "..")),
    platforms: platforms.map((id) => ({
      id, natives: byPlatform["--natives"].get(id), library: byPlatform["--library"].get(id),
      surrogate: surrogates.get(id) || [],
    })),
  };
}

// The fields of a platform of cmake/platforms.txt, through release/platforms.sh.
function platformRecord(source, id) {
  const fields = {};
  for (const line of run("bash", [path.join(source, "release", "platforms.sh"), "env", id]).split("\n")) {
    const at = line.indexOf("=");
    if (at > 0) fields[line.slice(0, at)] = line.slice(at + 1);
  }
  if (!fields.CLASSIFIER || fields.CLASSIFIER === "-") fail(`${id} is not a published platform`);
  return fields;
}

// The link's trace of one platform: [{entry, file}] of the members and objects taken.
function linked(traceText, platform) {
  const entries = [];
  for (const line of traceText.split("\n")) {
    const [head, file] = line.split("\t");
    const [id, entry, more] = head.split(" ");
    if (id !== platform || entry === "dynamic" || entry === "build") continue;
    if (more !== undefined || !file) fail(`trace line without its file (linked-runtime.sh --paths?): ${line}`);
    entries.push({ entry, file });
  }
  return entries;
}

// Where the trace says the file ID was built: {buildDir, output} (its "build" line), or null.
function builtAt(traceText, id, source) {
  for (const line of traceText.split("\n")) {
    const [head, where] = line.split("\t");
    if (head !== `${id} build`) continue;
    const [dir, output] = where.split(" ");
    return { buildDir: path.join(source, "build", dir), output };
  }
  return null;
}

// The objects linked into OUTPUT: the explicit inputs of its build statement, and those of the static
// libraries among them (a shared library among them is bound at run time: none of its code is taken).
function objects(ninja, output) {
  const explicit = [];
  let inInputs = false;
  for (const line of ninja("query", output).split("\n")) {
    if (/^  \S/.test(line)) inInputs = line.trim().startsWith("input:");
    else if (inInputs && /^    [^|]/.test(line)) explicit.push(line.trim());
  }
  return explicit.flatMap((f) => (/\.(o|obj)$/.test(f) ? [f] : /\.(a|lib)$/.test(f) ? objects(ninja, f) : []));
}

// The headers the library's objects were compiled from, outside this source tree and build folder.
function headers(buildDir, output, source) {
  const ninja = (...args) => run("ninja", ["-C", buildDir, "-t", ...args]);
  const compiled = objects(ninja, output);
  if (compiled.length === 0) fail(`ninja names no object of ${output} in ${buildDir}`);
  const found = new Set();
  let current = null;
  for (const line of ninja("deps", ...compiled).split("\n")) {
    if (/^\S/.test(line)) {
      current = line;
      if (!/\(VALID\)$/.test(line)) fail(`ninja's dependency log of ${buildDir} is not valid for ${line}`);
    } else if (line.trim() !== "" && current) {
      const file = fs.realpathSync(path.resolve(buildDir, line.trim()));
      if (!file.startsWith(source + path.sep)) found.add(file);
    }
  }
  return [...found].sort();
}

// The Debian package that holds all of FILES (one dpkg-query for them all): {name, version, arch}.
function debianPackage(files) {
  const real = [...new Set(files.map((f) => fs.realpathSync(f)))];
  let listed = "";
  try {
    listed = run("dpkg-query", ["-S", ...real], { stdio: ["ignore", "pipe", "ignore"] });
  } catch (e) {
    listed = e.stdout || ""; // a file of no package: found missing below
  }
  const owners = new Map();
  for (const line of listed.split("\n")) {
    const m = /^([^:\s][^:]*(?::[a-z0-9]+)?): (\/.*)$/.exec(line);
    if (m && !m[1].includes(",")) owners.set(m[2], m[1]);
    else if (m) owners.set(m[2], null); // more than one package
  }
  const packages = new Set();
  for (const file of real) {
    if (!owners.get(file)) fail(`not one Debian package holds ${file}`);
    packages.add(owners.get(file));
  }
  if (packages.size !== 1) fail(`${real.length} files come from more than one Debian package: ${[...packages].join(", ")}`);
  const [owner] = packages;
  const [version, arch] = run("dpkg-query", ["-W", "-f", "${Version} ${Architecture}", owner]).split(" ");
  return { name: owner.replace(/:.*$/, ""), version, arch };
}

function osRelease(key) {
  const m = fs.readFileSync("/etc/os-release", "utf8").match(new RegExp(`^${key}="?([^"\\n]*)"?$`, "m"));
  if (!m) fail(`/etc/os-release has no ${key}`);
  return m[1];
}

// purl components are percent-encoded; only letters, digits and . - _ ~ stay as they are.
const purlEncode = (s) => encodeURIComponent(s).replace(/[!'()*]/g, (c) => "%" + c.charCodeAt(0).toString(16).toUpperCase());

// Version and purl of a part that came from a Debian package or from zig's tree.
function origin(rule, files, zigRoot) {
  if (rule.from === "deb") {
    const p = debianPackage(files);
    const [vendor, release] = [osRelease("ID"), osRelease("VERSION_ID")];
    return {
      version: p.version,
      purl: `pkg:deb/${vendor}/${purlEncode(p.name)}@${purlEncode(p.version)}?arch=${p.arch}&distro=${vendor}-${release}`,
    };
  }
  if (!zigRoot) fail(`${rule.part} is zig's, but the build read no header from zig's tree`);
  const zigVersion = run(path.join(zigRoot, "zig"), ["version"]).trim();
  const result = { purl: `pkg:github/ziglang/zig@${purlEncode(zigVersion)}#${rule.from}` };
  if (rule.llvm) {
    const config = fs.readFileSync(path.join(zigRoot, "lib", "libcxx", "include", "__config"), "utf8");
    const m = config.match(/^#\s*define _LIBCPP_VERSION (\d+)(\d\d)(\d\d)$/m);
    if (!m) fail(`no _LIBCPP_VERSION in zig's libc++ __config`);
    result.version = [m[1], m[2], m[3]].map(Number).join(".");
  }
  return result;
}

// The licence entry: one SPDX id, an SPDX expression, or a licence without an SPDX id, by name.
function licences(licence) {
  if (typeof licence === "object") return [{ license: { name: licence.name } }];
  return /\s/.test(licence) ? [{ expression: licence }] : [{ license: { id: licence } }];
}

function ruleFor(kind, name) {
  return RULES.find((r) => r[kind] && r[kind].test(name));
}

// The code of others in one platform's library, as components nested in it.
function othersCode(platform, record, options, traceText) {
  const buildDir = path.join(options.source, "build", record.PRESET);
  const output = ["lib", "bin"].map((d) => `${d}/${record.LIBRARY}`).find((f) => fs.existsSync(path.join(buildDir, f)));
  if (!output) fail(`${buildDir} holds no ${record.LIBRARY} in lib/ or bin/`);
  return codeIn(platform.id, buildDir, output, platform.library, `${platform.id}/${record.LIBRARY}`, options, traceText);
}

// The code of others in the file SHIPPED, traced as ID, built as OUTPUT in BUILD_DIR; REF: its bom-ref.
function codeIn(id, buildDir, output, shipped, ref, options, traceText) {
  if (sha256(path.resolve(buildDir, output)) !== sha256(shipped)) {
    fail(`${shipped} is not ${output} of ${buildDir}: its traces would not be of it`);
  }
  const parts = new Map(); // part -> {rule, files, members, headers (whether compiled from them)}
  const take = (rule) => {
    if (!parts.has(rule.part)) parts.set(rule.part, { rule, files: new Set(), members: [], headers: false });
    return parts.get(rule.part);
  };
  const unknown = [];
  const headerFiles = headers(buildDir, output, options.source);
  const zigRoot = headerFiles.map((f) => f.match(/^(.*)\/lib\/libcxx\/include\//)).filter(Boolean).map((m) => m[1])[0];
  for (const file of headerFiles) {
    const rule = ruleFor("header", file);
    if (!rule) unknown.push(`headers in ${path.dirname(file)}/`);
    else if (rule.part) {
      const part = take(rule);
      part.headers = true;
      if (rule.from === "deb") part.files.add(file);
    }
  }
  for (const { entry, file } of linked(traceText, id)) {
    const rule = ruleFor("link", entry);
    if (!rule) unknown.push(`linked ${entry} (${file})`);
    else {
      const part = take(rule);
      part.members.push(entry);
      if (rule.from === "deb") part.files.add(file);
    }
  }
  if (unknown.length) {
    fail(`${id}: code that no rule of ${__filename} names:\n  ${[...new Set(unknown)].join("\n  ")}`);
  }

  return [...parts.values()].map(({ rule, files, members, headers }) => {
    const { version, purl } = origin(rule, [...files], zigRoot);
    const how = [headers && "compiled in from its headers", members.length && "linked in"].filter(Boolean);
    const component = {
      "bom-ref": `${ref}/${rule.part}`,
      type: "library",
      name: rule.part,
      purl,
      licenses: licences(rule.licence),
      description: [rule.description || rule.part, ...how].join(", "),
      properties: members.sort().map((m) => ({ name: `${PROPERTY}:linked`, value: m })),
    };
    if (version) component.version = version;
    if (!component.properties.length) delete component.properties;
    return component;
  });
}

// The libraries a file binds at run time, as its dynamic section, import table or load commands name them.
function neededLibraries(file) {
  const out = run("llvm-readobj-14", ["--needed-libs", file]);
  const block = out.match(/NeededLibraries \[\n([\s\S]*?)\n\]/);
  return block ? block[1].split("\n").map((l) => l.trim()).filter(Boolean) : [];
}

// A file of the platform's surrogate folder (the surrogate library, its host), as a component of its
// natives jar beside the library, with the code of others in it.
function surrogateFile(platform, record, file, options, traceText) {
  const name = path.basename(file);
  const id = `${platform.id}/${record.SURROGATE_FOLDER}/${name}`;
  const built = builtAt(traceText, id, options.source);
  if (!built) fail(`the trace names no build of ${id}`);
  const library = name === record.ENGINE;
  return {
    "bom-ref": id, type: library ? "library" : "application", name, version: options.version,
    hashes: hashes(file), licenses: apache,
    description: library
      ? `jni_pelorn's surrogate for ${platform.id}: the engine's functions, each call forwarded to its host process`
      : `The surrogate's host program for ${platform.id}, which loads the engine and makes the calls`,
    properties: [{ name: `${PROPERTY}:platform`, value: platform.id }],
    components: codeIn(id, built.buildDir, built.output, file, id, options, traceText),
  };
}

const TESTKIT = "jni_pelorn-testkit";
const mavenPurl = (version, classifier, artifact = ARTIFACT) =>
  `pkg:maven/${GROUP}/${artifact}@${purlEncode(version)}?${classifier ? `classifier=${classifier}&` : ""}type=jar`;
const hashes = (file) => [{ alg: "SHA-256", content: sha256(file) }];
const apache = [{ license: { id: "Apache-2.0" } }];

function bom(options) {
  const traceText = fs.readFileSync(options.trace, "utf8");
  const api = mavenPurl(options.version);
  const components = [];
  const dependencies = [];
  const engines = [];
  for (const platform of options.platforms) {
    const record = platformRecord(options.source, platform.id);
    const jar = mavenPurl(options.version, record.CLASSIFIER);
    const library = `${platform.id}/${record.LIBRARY}`;
    if (!neededLibraries(platform.library).some((n) => path.posix.basename(n) === record.ENGINE)) {
      fail(`${platform.library} does not name the engine ${record.ENGINE} among the libraries it loads`);
    }
    engines.push({ name: `${PROPERTY}:file:${platform.id}`, value: record.ENGINE });
    components.push({
      "bom-ref": jar, type: "library", group: GROUP, name: ARTIFACT, version: options.version, purl: jar,
      hashes: hashes(platform.natives), licenses: apache,
      description: `The natives jar of ${platform.id}`,
      components: [{
        "bom-ref": library, type: "library", name: record.LIBRARY, version: options.version,
        hashes: hashes(platform.library), licenses: apache,
        description: `jni_pelorn's native library for ${platform.id}`,
        properties: [{ name: `${PROPERTY}:platform`, value: platform.id }],
        components: othersCode(platform, record, options, traceText),
      }, ...platform.surrogate.map((file) => surrogateFile(platform, record, file, options, traceText))],
    });
    dependencies.push({ ref: jar, dependsOn: [api] }, { ref: library, dependsOn: ["pelorn"] });
  }
  if (options.testkit) {
    const testkit = mavenPurl(options.version, null, TESTKIT);
    components.push({
      "bom-ref": testkit, type: "library", group: GROUP, name: TESTKIT, version: options.version, purl: testkit,
      scope: "optional", hashes: hashes(options.testkit), licenses: apache,
      description: "The test kit: an engine in memory for tests of code built on the layer; for tests only",
    });
    dependencies.push({ ref: testkit, dependsOn: [api] });
  }
  components.push({
    "bom-ref": "pelorn", type: "library", name: "pelorn", scope: "excluded",
    description: "The download engine the native libraries call: each loads it at run time, and no file " +
      "of this release holds it (obtain it from its maker, under its maker's terms)",
    properties: engines,
  });
  return {
    $schema: "http://cyclonedx.org/schema/bom-1.6.schema.json",
    bomFormat: "CycloneDX",
    specVersion: "1.6",
    version: 1,
    metadata: {
      lifecycles: [{ phase: "build" }],
      component: {
        "bom-ref": api, type: "library", group: GROUP, name: ARTIFACT, version: options.version, purl: api,
        hashes: hashes(options.api), licenses: apache,
        description: "The Java API of jni_pelorn and the loader of its native library",
      },
    },
    components,
    dependencies,
  };
}

// Object keys in code-point order; arrays of components, properties and dependencies in the order of
// their bom-ref, ref or name and value.
function sorted(value) {
  if (Array.isArray(value)) {
    const items = value.map(sorted);
    const key = (v) => (typeof v === "string" ? v : JSON.stringify([v["bom-ref"] ?? v.ref ?? v.name ?? "", v.value ?? ""]));
    return items.sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
  }
  if (value && typeof value === "object") {
    return Object.fromEntries(Object.keys(value).sort().map((k) => [k, sorted(value[k])]));
  }
  return value;
}

// A name-based UUID, version 5 (SHA-1), in the URL namespace.
function uuid5(name) {
  const namespace = Buffer.from("6ba7b8119dad11d180b400c04fd430c8", "hex");
  const h = crypto.createHash("sha1").update(namespace).update(name).digest().subarray(0, 16);
  h[6] = (h[6] & 0x0f) | 0x50;
  h[8] = (h[8] & 0x3f) | 0x80;
  const x = h.toString("hex");
  return `${x.slice(0, 8)}-${x.slice(8, 12)}-${x.slice(12, 16)}-${x.slice(16, 20)}-${x.slice(20)}`;
}

const document = sorted(bom(parseArguments(process.argv.slice(2))));
document.serialNumber = `urn:uuid:${uuid5(JSON.stringify(document))}`;
process.stdout.write(JSON.stringify(sorted(document), null, 2) + "\n");
