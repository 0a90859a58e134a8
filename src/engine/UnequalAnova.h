// SPDX-License-Identifier: GPL-3.0-or-later
// The ANOVA of a design whose between-subject groups differ in size: Type III tests
// (engine/TypeThree.h) handed back as the same effect records the balanced engine gives.
#pragma once

#include <vector>

#include "engine/Anova.h"
#include "engine/EffectRecord.h"

// Runs the model on groups of the given sizes: group g (one block of within-subject conditions,
// in column order) holds its subjects in the top groupSizes[g] rows of model.Data; the rows below
// are not read. The record carries the sizes in GroupSizes. A model that the balanced engine
// would refuse is refused alike; data that leave no error term get "ANOVA error: the groups
// leave no degrees of freedom for the error." and no effects.
TAnovaRecord RunUnequalANOVA(TANOVAModel& model, const std::vector<int>& groupSizes);
