// Solves one LP file with HiGHS (the npm package `highs`, WebAssembly, one
// thread) within a time limit and prints one line:
//   status best bound seconds
// where status is "proved" or "stopped", and best is "-" when no programme
// was found. NODE_PATH must name the folder that holds the package.
//
//   node highs_solve.js model.lp seconds
"use strict";
const fs = require("fs");
const path = process.argv[2];
const seconds = Number(process.argv[3]);

require("highs")().then((highs) => {
  const start = process.hrtime.bigint();
  const model = highs.createModel({ format: "lp", data: fs.readFileSync(path, "utf8") });
  model.options.set({ time_limit: seconds, output_flag: false, mip_rel_gap: 0 });
  model.run();
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  const info = (name) => {
    try { return Number(model.info.get(name)); } catch (e) { return NaN; }
  };
  const status = model.getModelStatus();
  const optimal = status === highs.constants.modelStatus.optimal;
  // 2: a feasible programme is at hand.
  const best = info("primal_solution_status") === 2 ? model.getObjectiveValue() : NaN;
  const bound = info("mip_dual_bound");
  const show = (x) => (Number.isFinite(x) ? x.toFixed(2) : "-");
  console.log(`${optimal ? "proved" : "stopped"} ${show(best)} ${show(bound)} ${elapsed.toFixed(2)}`);
});
