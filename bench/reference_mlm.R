# SPDX-License-Identifier: GPL-3.0-or-later
# A second reference, for the data sets whose Error() strata R's aov cannot fit: the same
# F tests computed R's multivariate way. The subjects' values become one row each (one column
# per within-subject condition, prepared before timing); timed are the fit lm(Y ~ group) (or
# lm(Y ~ 1)), anova.mlm with test = "Spherical" for every within-subject effect (which also
# gives the Greenhouse-Geisser and Huynh-Feldt epsilons) and the between-subject ANOVA of the
# subject means. A design without within factors is timed as anova(lm(y ~ A)).
#     Rscript bench/reference_mlm.R FILE.csv WITHIN BETWEEN
# WITHIN: the within-subject factors joined by commas ("B,C"), or "-"; BETWEEN: the between
# factor ("A") or "-". Prints "elapsed <seconds>".
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1], colClasses = c("character", "character", "character", "character", "numeric"))
within <- if (args[2] == "-") character(0) else strsplit(args[2], ",")[[1]]
between <- if (args[3] == "-") character(0) else args[3]
for (f in c("S", "A", "B", "C")) d[[f]] <- factor(d[[f]])

if (length(within) == 0) {
    invisible(gc())
    start <- proc.time()
    s <- anova(lm(as.formula(paste("y ~", between)), data = d))
    elapsed <- (proc.time() - start)[["elapsed"]]
} else {
    d$cond <- interaction(d[within], lex.order = TRUE, drop = TRUE)
    Y <- tapply(d$y, list(d$S, d$cond), function(v) v[1])
    idata <- d[match(levels(d$cond), d$cond), within, drop = FALSE]
    rownames(idata) <- NULL
    for (f in within) idata[[f]] <- factor(idata[[f]])
    group <- if (length(between)) factor(tapply(as.character(d[[between]]), d$S, function(v) v[1]))
    effects <- unlist(lapply(seq_along(within), function(k) combn(within, k, simplify = FALSE)),
                      recursive = FALSE)
    invisible(gc())
    start <- proc.time()
    fit <- if (length(between)) lm(Y ~ group) else lm(Y ~ 1)
    tables <- lapply(effects, function(term) {
        M <- as.formula(paste("~", paste(term, collapse = "*")))
        X <- if (length(term) == 1) ~1 else if (length(term) == 2)
            as.formula(paste("~", paste(term, collapse = " + "))) else
            as.formula(paste("~ (", paste(term, collapse = " + "), ")^2"))
        anova(fit, M = M, X = X, idata = idata, test = "Spherical")
    })
    if (length(between)) s <- anova(lm(rowMeans(Y) ~ group))
    elapsed <- (proc.time() - start)[["elapsed"]]
}
cat(sprintf("elapsed %.4f\n", elapsed))
