# SPDX-License-Identifier: GPL-3.0-or-later
# The reference computation of the benchmark: R's aov with the Error() strata of the design,
# on the long-format CSV that varidex_bench --generate writes (columns S, A, B, C, y).
#     Rscript bench/reference.R FILE.csv "y ~ A*B + Error(S/(A*B))"
# Reading the file and making the factors is not timed; the fit and its summary are.
# Prints one line: "elapsed <seconds>".
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1], colClasses = c("character", "character", "character", "character", "numeric"))
for (f in c("S", "A", "B", "C")) d[[f]] <- factor(d[[f]])
formula <- as.formula(args[2])
invisible(gc())
start <- proc.time()
fit <- aov(formula, data = d)
s <- summary(fit)
elapsed <- (proc.time() - start)[["elapsed"]]
cat(sprintf("elapsed %.4f\n", elapsed))
