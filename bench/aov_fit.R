# SPDX-License-Identifier: GPL-3.0-or-later
# R's aov fit alone on data already in memory: the long-format CSV that varidex_bench --generate
# writes (columns S, A, B, C, y) is read and its factors made first; then only aov() is timed,
# RUNS times (system.time, which collects garbage before each run).
#     Rscript bench/aov_fit.R FILE.csv FORMULA RUNS
# Prints one line: "aov_cpu <seconds> aov_elapsed <seconds>", the medians of the runs (CPU time
# is user + system of the R process).
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1], colClasses = c("character", "character", "character", "character", "numeric"))
for (f in c("S", "A", "B", "C")) d[[f]] <- factor(d[[f]])
formula <- as.formula(args[2])
runs <- as.integer(args[3])
cpu <- numeric(runs)
elapsed <- numeric(runs)
for (i in seq_len(runs)) {
    t <- system.time(fit <- aov(formula, data = d))
    cpu[i] <- t[["user.self"]] + t[["sys.self"]]
    elapsed[i] <- t[["elapsed"]]
}
cat(sprintf("aov_cpu %.4f aov_elapsed %.4f\n", median(cpu), median(elapsed)))
